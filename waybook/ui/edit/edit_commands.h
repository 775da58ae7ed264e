#pragma once
// The window's "Edit" menu and what it acts on: the edit history with its
// shortcuts (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y), and the current record moved
// to whatever an undo or redo put back.

#include <QObject>

#include <functional>

#include "database/project/project.h"
#include "ui/edit/edit_history.h"
#include "ui/grid/data_grid.h"

class QAction;
class QMenu;
class QWidget;

namespace waybook {

class EditCommands : public QObject {
  Q_OBJECT

 public:
  using ErrorSink = std::function<void(const std::exception&)>;

  EditCommands(QWidget& window, MarksProject& project, DataGrid& cats, DataGrid& marks,
               ErrorSink errors);

  EditHistory& History() { return history_; }
  // "Edit": "Undo <what>", "Redo <what>".
  QMenu& Menu() const { return *menu_; }
  QAction& UndoAction() const { return *undo_; }
  QAction& RedoAction() const { return *redo_; }

 private:
  // An edit in progress is posted first, so that it is the step undone.
  void undo();
  void redo();
  void step(const std::function<void()>& move);
  void moveTo(const EditHistory::Place& place);

  MarksProject& project_;
  DataGrid& cats_;
  DataGrid& marks_;
  ErrorSink errors_;
  EditHistory history_;
  QMenu* menu_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
};

}  // namespace waybook
