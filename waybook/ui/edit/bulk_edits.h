#pragma once
// Changing many marks at once: the selected rows of the marks grid (all
// results of a search too) get an icon, visibility, scales or a category,
// or are deleted, each as one step of the edit history.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "database/project/mark_transfer.h"
#include "database/project/project.h"
#include "ui/dialogs/editor_dialogs.h"
#include "ui/edit/edit_history.h"
#include "ui/grid/data_grid.h"

class QAction;
class QMenu;
class QWidget;

namespace waybook {

class BulkEdits : public QObject {
  Q_OBJECT

 public:
  BulkEdits(QWidget& window, MarksProject& project, DataGrid& cats, DataGrid& marks,
            EditHistory& history, EditorDialogs& dialogs);

  // Adds the items to the "Edit" menu and to the marks grid's pop-up menu:
  // "Set icon…", "Visible", "Hidden", "Set scales…", "Move to category" and
  // "Delete".
  void AddTo(QMenu& editMenu, QMenu& marksPopup);

 private:
  using Change =
      std::function<MarksChanged(DataTable& marks, const std::vector<DataTable::Bookmark>&)>;
  // The name of a step from the number of marks it changed ("3 marks").
  // The step's name for the number of marks changed.
  using StepName = std::function<QString(int marks)>;

  void updateActions();
  void fillCategories();
  void setIcon();
  void setScales();
  void deleteMarks();
  // Posts an edit in progress (a step of its own), then changes the marks
  // of the selected rows, or the current mark when none is selected, as one
  // step named by `name`. The marks changed stay selected where they are
  // still shown.
  void apply(const Change& change, const StepName& name);
  void select(const std::vector<DataTable::Bookmark>& records);

  QWidget& window_;
  MarksProject& project_;
  DataGrid& cats_;
  DataGrid& marks_;
  EditHistory& history_;
  EditorDialogs& dialogs_;
  std::vector<QAction*> actions_;
  QMenu* categories_ = nullptr;
};

}  // namespace waybook
