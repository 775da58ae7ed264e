#include "ui/edit/edit_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "database/project/marks_tables.h"

namespace waybook {

EditCommands::EditCommands(QWidget& window, MarksProject& project, DataGrid& cats, DataGrid& marks,
                           ErrorSink errors)
    : QObject(&window),
      project_(project),
      cats_(cats),
      marks_(marks),
      errors_(std::move(errors)),
      history_(project.CDCats(), project.CDMarks(), this) {
  menu_ = new QMenu(tr("&Edit"), &window);
  menu_->setObjectName(QStringLiteral("EditMenu"));
  menu_->menuAction()->setObjectName(QStringLiteral("Edit1"));

  QUndoStack& stack = history_.Stack();
  undo_ = stack.createUndoAction(this, tr("Undo"));
  redo_ = stack.createRedoAction(this, tr("Redo"));
  undo_->setObjectName(QStringLiteral("Undo1"));
  redo_->setObjectName(QStringLiteral("Redo1"));
  // The stack's own slots run the command directly: ours post an edit first.
  disconnect(undo_, &QAction::triggered, nullptr, nullptr);
  disconnect(redo_, &QAction::triggered, nullptr, nullptr);
  connect(undo_, &QAction::triggered, this, &EditCommands::undo);
  connect(redo_, &QAction::triggered, this, &EditCommands::redo);
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  // A step's text names marks and categories: shown as text, an "&" in a
  // name is no access key. (The stack's own update runs first.)
  const auto caption = [](QAction* action, const QString& alone, const QString& withStep) {
    return [action, alone, withStep](const QString& text) {
      action->setText(text.isEmpty() ? alone : withStep.arg(QString(text).replace(u'&', "&&")));
    };
  };
  connect(&stack, &QUndoStack::undoTextChanged, undo_,
          caption(undo_, tr("Undo"), tr("Undo %1", "the step's name follows")));
  connect(&stack, &QUndoStack::redoTextChanged, redo_,
          caption(redo_, tr("Redo"), tr("Redo %1", "the step's name follows")));
  for (QAction* action : {undo_, redo_}) {
    // An open cell editor or the memo takes these keys for its own text.
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    menu_->addAction(action);
  }
  history_.SetPlaceSink([this](const EditHistory::Place& place) { moveTo(place); });
  history_.SetErrorSink([this](const std::exception& error) { errors_(error); });
}

void EditCommands::undo() {
  step([this] { history_.Stack().undo(); });
}

void EditCommands::redo() {
  step([this] { history_.Stack().redo(); });
}

void EditCommands::step(const std::function<void()>& move) {
  try {
    for (DataTable* table : {&project_.CDCats(), &project_.CDMarks()}) table->CheckBrowseMode();
    history_.CloseStep();
    move();
  } catch (const std::exception& error) {
    errors_(error);
  }
}

// The categories grid goes to the mark's category, the marks grid to the mark.
void EditCommands::moveTo(const EditHistory::Place& place) {
  DataTable& cats = project_.CDCats();
  DataTable& marks = project_.CDMarks();
  if (place.table == nullptr || !place.table->IsCurrent(place.record)) return;
  if (place.table == &cats) {
    cats.GotoBookmark(place.record);
    return;
  }
  GoToMarkRecord(cats, marks, place.record);
}

}  // namespace waybook
