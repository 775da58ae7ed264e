#pragma once
// Changing many marks at once: the selected rows of the marks grid (all
// results of a search too) get an icon, visibility, scales or a category,
// or are deleted, each as one step of the edit history.

#include <QObject>

#include "database/project/project.h"
#include "ui/data_grid.h"
#include "ui/edit_history.h"
#include "ui/editor_dialogs.h"

class QMenu;
class QWidget;

namespace waybook {

class BulkEdits : public QObject {
  Q_OBJECT

 public:
  BulkEdits(QWidget& window, MarksProject& project, DataGrid& cats, DataGrid& marks,
            EditHistory& history, EditorDialogs& dialogs);

  // Adds the items to the "Edit" menu and to the marks grid's pop-up menu.
  void AddTo(QMenu& editMenu, QMenu& marksPopup);

 private:
  QWidget& window_;
  MarksProject& project_;
  DataGrid& cats_;
  DataGrid& marks_;
  EditHistory& history_;
  EditorDialogs& dialogs_;
};

}  // namespace waybook
