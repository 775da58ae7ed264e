/*
 * Puts changes of many marks into two menus and runs them on the marks grid's table. An action
 * asks for its value where it needs one, then gives apply two functions: one changes the records,
 * the other words the history step from the number changed. apply collects the records, makes the
 * change, names the step and selects the records the change reported. Deletion goes through the
 * grid's own key handling instead. The menus bring the actions' state and the list of categories
 * up to date each time they open.
 */
#include "ui/edit/bulk_edits.h"

#include <QAction>
#include <QApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>

#include <exception>
#include <optional>
#include <string>

#include "ui/dialogs/icon_picker_dialog.h"
#include "ui/dialogs/scales_dialog.h"
#include "ui/dialogs/wait_cursor.h"
#include "ui/dialogs/work_progress.h"
#include "ui/grid/table_text.h"

namespace waybook {
namespace {

// From this many marks on, a change says in a progress dialog what it does:
// at 50,000 marks it takes about half a second.
constexpr std::size_t kSayWorkFrom = 50000;

QString marksCount(std::size_t count) {
  // One mark has a text of its own, since "%n marks" without a translation would read "1 marks".
  return count == 1
             ? QCoreApplication::translate("waybook::BulkEdits", "1 mark")
             : QCoreApplication::translate("waybook::BulkEdits", "%n marks", nullptr, int(count));
}

QAction* addAction(QObject& owner, const char* name, const QString& text) {
  auto* action = new QAction(text, &owner);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

// Only references are kept, so the project, the grids, the history and the dialogs must live as
// long as an action can be triggered.
BulkEdits::BulkEdits(QWidget& window, MarksProject& project, DataGrid& cats, DataGrid& marks,
                     EditHistory& history, EditorDialogs& dialogs)
    : QObject(&window),
      window_(window),
      project_(project),
      cats_(cats),
      marks_(marks),
      history_(history),
      dialogs_(dialogs) {}

void BulkEdits::AddTo(QMenu& editMenu, QMenu& marksPopup) {
  QAction* icon = addAction(*this, "mnSetIcon", tr("Set icon…"));
  QAction* visible = addAction(*this, "mnSetVisible", tr("Visible"));
  QAction* hidden = addAction(*this, "mnSetHidden", tr("Hidden"));
  QAction* scales = addAction(*this, "mnSetScales", tr("Set scales…"));
  QAction* remove = addAction(*this, "mnDeleteMarks", tr("Delete"));
  categories_ = new QMenu(tr("Move to category"), &window_);
  categories_->setObjectName(QStringLiteral("MoveToCategoryMenu"));
  categories_->menuAction()->setObjectName(QStringLiteral("mnMoveToCategory"));
  // This is also the order of the menu items. Both menus get the same action objects, so one
  // change of state shows in both, and they share one category submenu.
  actions_ = {icon, visible, hidden, scales, categories_->menuAction(), remove};

  connect(icon, &QAction::triggered, this, &BulkEdits::setIcon);
  connect(visible, &QAction::triggered, this, [this] {
    apply([](DataTable& t, const auto& r) { return SetMarksVisible(t, r, true); },
          [](int marks) {
            return marks == 1 ? tr("show 1 mark") : tr("show %n marks", nullptr, marks);
          });
  });
  connect(hidden, &QAction::triggered, this, [this] {
    apply([](DataTable& t, const auto& r) { return SetMarksVisible(t, r, false); },
          [](int marks) {
            return marks == 1 ? tr("hide 1 mark") : tr("hide %n marks", nullptr, marks);
          });
  });
  connect(scales, &QAction::triggered, this, &BulkEdits::setScales);
  connect(remove, &QAction::triggered, this, &BulkEdits::deleteMarks);
  connect(categories_, &QMenu::aboutToShow, this, &BulkEdits::fillCategories);

  for (QMenu* menu : {&editMenu, &marksPopup}) {
    menu->addSeparator();
    for (QAction* action : actions_) menu->addAction(action);
    connect(menu, &QMenu::aboutToShow, this, &BulkEdits::updateActions);
  }
}

// The items act on marks while the marks grid shows any.
void BulkEdits::updateActions() {
  // One row is enough, selected or not, because apply falls back to the current record.
  const bool any = marks_.Model().Table().Active() && marks_.Model().rowCount() > 0;
  for (QAction* action : actions_) action->setEnabled(any);
}

// The categories in the order of the categories table, each moving the
// marks there.
void BulkEdits::fillCategories() {
  // Deletes the actions of the last opening, and their connections with them.
  categories_->clear();
  const DataTable& cats = cats_.Model().Table();
  if (!cats.Active()) return;
  const std::size_t idField = cats.Field("id");
  const std::size_t nameField = cats.Field("name");
  for (int i = 0; i < cats.RecordCount(); ++i) {
    const Record& record = cats.PresentedRecord(i);
    // Without an id there is nothing to move the marks to.
    if (record.IsNull(idField)) continue;
    const std::int64_t id = record.Int(idField);
    const QString name = FromTableText(cats.DisplayText(record, nameField));
    QString text = name;
    // A single "&" would mark a shortcut letter: "Food & Drink" becomes "Food && Drink" and shows
    // as typed. The replacement changes the string in place, so it works on a copy and the step's
    // name keeps the plain one.
    QAction* action = categories_->addAction(text.replace('&', QStringLiteral("&&")));
    // The id and name are captured by value, as the record and these locals are out of reach when
    // the item is clicked.
    connect(action, &QAction::triggered, this, [this, id, name] {
      apply([id](DataTable& t, const auto& r) { return MoveMarksToCategory(t, r, id); },
            [name](int marks) {
              // The name goes in after the count, so a "%n" within a category's name is left
              // alone.
              return (marks == 1 ? tr("move of 1 mark to \"%1\"")
                                 : tr("move of %n marks to \"%1\"", nullptr, marks))
                  .arg(name);
            });
    });
  }
}

void BulkEdits::setIcon() {
  const DataTable& marks = marks_.Model().Table();
  if (!marks.Active()) return;
  // The current record's icon is offered first, even when several marks are selected; an empty
  // table has no record to read.
  const std::string current =
      marks.IsEmpty() ? std::string() : marks.AsString(marks.Field("picname"));
  IconPickerDialog dialog(project_.IconImages(), current, &window_);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::optional<std::string> picname = dialog.ChosenIcon();
  // Capturing by reference works because apply calls both functions before it returns.
  apply([&](DataTable& t, const auto& r) { return SetMarksIcon(t, r, picname); },
        [&](int marks) {
          if (picname) {
            return marks == 1 ? tr("set icon of 1 mark")
                              : tr("set icon of %n marks", nullptr, marks);
          }
          return marks == 1 ? tr("remove icon of 1 mark")
                            : tr("remove icon of %n marks", nullptr, marks);
        });
}

void BulkEdits::setScales() {
  if (!marks_.Model().Table().Active()) return;
  ScalesDialog dialog(&window_);
  if (dialog.exec() != QDialog::Accepted) return;
  const auto scale1 = dialog.Scale1();
  const auto scale2 = dialog.Scale2();
  // With neither value there is nothing to change, so no step is begun.
  if (!scale1 && !scale2) return;
  apply([&](DataTable& t, const auto& r) { return SetMarksScales(t, r, scale1, scale2); },
        [](int marks) {
          return marks == 1 ? tr("set scales of 1 mark")
                            : tr("set scales of %n marks", nullptr, marks);
        });
}

// The grid's own deletion, as Ctrl+Delete gives it: its question, then the
// selected records in one batch.
void BulkEdits::deleteMarks() {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
  // Sent straight to the grid, whichever widget has the focus, and handled before the call
  // returns, so the event can live on the stack.
  QApplication::sendEvent(&marks_, &press);
}

// Posts the record being edited first and gives up if that fails; only then is the running step
// closed and the selection read, so the change works on posted data. When the change throws, the
// error is shown, and this method neither names a step nor touches the selection.
void BulkEdits::apply(const Change& change, const StepName& name) {
  TableModel& model = marks_.Model();
  DataTable& marks = model.Table();
  if (!marks.Active() || !model.PostRecord()) return;
  history_.CloseStep();
  std::vector<DataTable::Bookmark> records = marks_.SelectedBookmarks();
  // Without a selection the change applies to the current record, so only an empty table leaves
  // nothing to do.
  if (records.empty() && !marks.IsEmpty()) records.push_back(marks.GetBookmark());
  if (records.empty()) return;
  MarksChanged result;
  try {
    // The three guards in this block end in reverse order when it is left, also by an exception:
    // the display suspension first, then the progress dialog, then the cursor. The error box in
    // the handler thus opens without the wait cursor or the progress dialog.
    const WaitCursor wait;
    // A change of this many marks takes long enough to say so; it is one
    // step of the history, during which no event may come.
    std::optional<WorkProgress> progress;
    // 49,999 records run under the wait cursor alone, 50,000 bring up the dialog.
    if (records.size() >= kSayWorkFrom) {
      progress.emplace(&window_, tr("Changing %1...").arg(marksCount(records.size())), false);
      progress->ShowNow();
    }
    // Begun after ShowNow, which takes the events that draw the window.
    const DisplaySuspension suspended(marks);
    result = change(marks, records);
  } catch (const std::exception& error) {
    dialogs_.ShowError(&window_, FromMessageText(error.what()));
    return;
  }
  // The name counts the marks really changed, not those selected; with none changed there is no
  // step to name.
  if (result.changed > 0) history_.NameStep(name(static_cast<int>(result.changed)));
  select(result.records);
}

// The rows of the records, in runs, as the grid's selection.
void BulkEdits::select(const std::vector<DataTable::Bookmark>& records) {
  if (records.empty()) return;
  const TableModel& model = marks_.Model();
  // Bookmarks serve as indexes here, so none may exceed the packet's row count; the extra element
  // makes room for one equal to it.
  std::vector<bool> wanted(model.Table().Packet().rows.size() + 1, false);
  for (DataTable::Bookmark record : records) wanted[record] = true;
  QItemSelection selection;
  const int rows = model.rowCount();
  const int lastColumn = model.columnCount() - 1;
  int first = -1;
  // Runs one row past the end, so that a run reaching the last row is closed too. With 5 rows and
  // 1, 2 and 4 wanted, row 3 closes the run 1 to 2 and row 5 closes the run 4 to 4.
  for (int row = 0; row <= rows; ++row) {
    // The bound is checked first, so the model is not asked for the row past the end.
    const bool in = row < rows && wanted[model.BookmarkAt(row)];
    if (in && first < 0) first = row;
    if (!in && first >= 0) {
      selection.select(model.index(first, 0), model.index(row - 1, lastColumn));
      first = -1;
    }
  }
  // When none of the records is among the grid's rows, the selection stays as it was.
  if (!selection.isEmpty()) {
    marks_.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  }
}

}  // namespace waybook
