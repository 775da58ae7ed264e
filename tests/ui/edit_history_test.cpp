// Undo and redo in the window: each kind of change undone and redone with
// the keys, the tables compared with what they held before and after.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "grid_window.h"

namespace waybook::test {
namespace {

// The current records of a table by id, every value as the grid shows it.
std::string snapshot(const DataTable& table) {
  // The map sorts by id, so tables with equal records give equal text whatever order their rows
  // lie in. That matters after an undo, which need not put a row back in its old place.
  std::map<std::int64_t, std::string> records;
  const std::size_t id = table.Field("id");
  // Bookmarks count from 1, so the last one equals the number of rows. Rows that are not current
  // are passed over, and the text holds just what a user could see.
  for (DataTable::Bookmark b = 1; b <= table.Packet().rows.size(); ++b) {
    if (!table.IsCurrent(b)) continue;
    // Two current records with the same id would add to one entry, so a duplicate changes the text
    // instead of vanishing.
    std::string& text = records[table.RecordAt(b).Int(id)];
    for (std::size_t f = 0; f < table.FieldCount(); ++f) {
      text += table.DisplayText(table.RecordAt(b), f) + "|";
    }
  }
  std::string all;
  for (const auto& [key, text] : records) all += text + "\n";
  return all;
}

class EditHistoryTest : public GridWindowTest {
 protected:
  // Both tables go into one text, so a step on marks that also disturbed the categories, or the
  // reverse, is caught by the same comparison.
  static std::string Tables(TfrmMain& window) {
    return snapshot(window.Project().CDCats()) + "--\n" + snapshot(window.Project().CDMarks());
  }
  static int CategoryRow(const DataGrid& cats, const char* utf8) {
    for (int row = 0; row < cats.Model().rowCount(); ++row) {
      if (Text(cats, row, "name") == QString::fromUtf8(utf8)) return row;
    }
    return -1;
  }
  // The key goes to the marks grid even when a category was changed, because one history serves
  // both tables.
  static void CtrlKey(TfrmMain& window, Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QTest::keyClick(&window.GRMarks(), key, Qt::ControlModifier | more);
  }
};

// One kind of change, which must leave exactly one step in the history. The name becomes part of
// the test's name, so it may hold just letters, digits and underscores and must be unique;
// undoText is the menu text, in UTF-8.
struct StepCase {
  const char* name;
  std::function<void(EditHistoryTest&, TfrmMain&, FakeDialogs&)> step;
  const char* undoText;
};

// Helpers reached from the table below through the fixture.
struct Steps : EditHistoryTest {
  using EditHistoryTest::CategoryRow;
  using GridWindowTest::Cell;
  using GridWindowTest::Click;
  using GridWindowTest::DropMarks;
  using GridWindowTest::Editor;
  using GridWindowTest::Key;
  using GridWindowTest::OriginOf;
  using GridWindowTest::TypeIntoEditor;
};

// GoogleTest finds this by its argument's namespace and prints the name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

const StepCase kSteps[] = {
    {"CellEdit",
     [](EditHistoryTest&, TfrmMain& w, FakeDialogs&) {
       DataGrid& marks = w.GRMarks();
       // The first click makes the cell current and the second opens its editor, which appears
       // with a delay and therefore has to be awaited.
       Steps::Click(marks, 1, "name");
       Steps::Click(marks, 1, "name");
       ASSERT_TRUE(QTest::qWaitFor([&] { return Steps::Editor(marks) != nullptr; }));
       Steps::TypeIntoEditor(marks, "Renamed");
       // Leaving the row posts the edit, and until then there is no step to undo. The undo text
       // quotes the new name, not the "B" it replaced.
       Steps::Key(marks, Qt::Key_Up);
     },
     "Undo edit of \"Renamed\""},
    // An "&" in a name is shown, never taken for an access key.
    {"CellEditWithAmpersand",
     [](EditHistoryTest&, TfrmMain& w, FakeDialogs&) {
       DataGrid& marks = w.GRMarks();
       Steps::Click(marks, 1, "name");
       Steps::Click(marks, 1, "name");
       ASSERT_TRUE(QTest::qWaitFor([&] { return Steps::Editor(marks) != nullptr; }));
       // Qt's menus take a single "&" as the mark of an access key and show "&&" as one, hence the
       // doubled sign in the expected text.
       Steps::TypeIntoEditor(marks, "Ford & path 61");
       Steps::Key(marks, Qt::Key_Up);
     },
     "Undo edit of \"Ford && path 61\""},
    {"InsertedRow",
     [](EditHistoryTest&, TfrmMain& w, FakeDialogs&) {
       DataGrid& marks = w.GRMarks();
       Steps::Click(marks, 0, "name");
       Steps::Key(marks, Qt::Key_Insert);
       // The first key opens the editor in the new row, and the remaining letters have to go to
       // that editor.
       QTest::keyClicks(&marks, "N");
       ASSERT_NE(Steps::Editor(marks), nullptr);
       QTest::keyClicks(Steps::Editor(marks), "ew");
       QTest::keyClick(Steps::Editor(marks), Qt::Key_Return);
       Steps::Key(marks, Qt::Key_Down);  // a row change posts
     },
     "Undo insert of \"New\""},
    {"DeletedRow",
     [](EditHistoryTest&, TfrmMain& w, FakeDialogs& dialogs) {
       // Deleting asks first, and a refusal would leave the table as it was.
       dialogs.confirmAnswer = true;
       Steps::Click(w.GRMarks(), 2, "name");
       Steps::Key(w.GRMarks(), Qt::Key_Delete, Qt::ControlModifier);
     },
     "Undo delete of \"C\""},
    {"MoveByDrop",
     [](EditHistoryTest&, TfrmMain& w, FakeDialogs&) {
       DataGrid& marks = w.GRMarks();
       // Rows 0, 2 and 4 are three records but one drop, so a single undo has to bring all three
       // back.
       Steps::Click(marks, 0, "name");
       Steps::Click(marks, 2, "name", Qt::ControlModifier);
       Steps::Click(marks, 4, "name", Qt::ControlModifier);
       DataGrid& cats = w.GrCats();
       ASSERT_TRUE(Steps::DropMarks(
           cats, Steps::Cell(cats, Steps::CategoryRow(cats, "Броды"), "name"), Steps::OriginOf(w)));
     },
     "Undo move of 3 marks to \"Броды\""},
    {"CategoryRename",
     [](EditHistoryTest&, TfrmMain& w, FakeDialogs&) {
       DataGrid& cats = w.GrCats();
       Steps::Click(cats, Steps::CategoryRow(cats, "Броды"), "name");
       Steps::Click(cats, Steps::CategoryRow(cats, "Броды"), "name");
       ASSERT_TRUE(QTest::qWaitFor([&] { return Steps::Editor(cats) != nullptr; }));
       Steps::TypeIntoEditor(cats, "Fords");
       // Posts the rename by changing the row, as for marks; the undo text adds the word
       // "category" to tell the two apart.
       Steps::Key(cats, Qt::Key_Down);
     },
     "Undo edit of category \"Fords\""},
};

class EditHistoryStepTest : public EditHistoryTest,
                            public ::testing::WithParamInterface<StepCase> {};

TEST_P(EditHistoryStepTest, UndoAndRedoGiveBackTheTablesBeforeAndAfter) {
  const StepCase& c = GetParam();
  auto window = LoadedWindow();
  QAction* undo = window->findChild<QAction*>("Undo1");
  ASSERT_NE(undo, nullptr);
  // Loading the project is not itself a step that can be undone.
  EXPECT_FALSE(undo->isEnabled());
  const std::string before = Tables(*window);

  // An ASSERT that fails inside a step returns from the step alone. The comparison below then
  // stops the test if the tables are unchanged.
  c.step(*this, *window, dialogs_);
  QCoreApplication::processEvents();
  const std::string after = Tables(*window);
  // Comparing inside ASSERT_TRUE keeps two whole tables out of the failure text.
  ASSERT_TRUE(after != before) << "the step changed nothing; "
                               << dialogs_.errors.join("\n").toStdString();
  EXPECT_EQ(undo->text(), QString::fromUtf8(c.undoText));
  EXPECT_EQ(window->Edit().History().Stack().count(), 1);

  // A step on categories leaves the focus in the other grid.
  window->GRMarks().setFocus();
  CtrlKey(*window, Qt::Key_Z);
  EXPECT_TRUE(Tables(*window) == before) << "undone";
  // The flag follows where the history stands, not whether something was once edited, so undoing
  // the one step clears it.
  EXPECT_FALSE(window->Project().HasUnsavedChanges()) << "back where the project was opened";
  CtrlKey(*window, Qt::Key_Y);
  EXPECT_TRUE(Tables(*window) == after) << "redone";
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
  CtrlKey(*window, Qt::Key_Z);
  // Redoes the step a second time by the other key, which also shows that a step survives being
  // undone twice.
  CtrlKey(*window, Qt::Key_Z, Qt::ShiftModifier);
  EXPECT_TRUE(Tables(*window) == after) << "redone with Ctrl+Shift+Z";
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, EditHistoryStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditHistoryTest, HistoryOutlivesSaveAndUndoingThenLeavesChangesToSave) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  Click(marks, 1, "name");
  Click(marks, 1, "name");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor(marks) != nullptr; }));
  TypeIntoEditor(marks, "Renamed");
  Key(marks, Qt::Key_Up);
  const std::string edited = Tables(*window);
  // Saving moves the point that counts as unchanged and leaves the steps in place.
  window->findChild<QAction*>("Save1")->trigger();
  ASSERT_FALSE(window->Project().HasUnsavedChanges());

  // Now the tables are one step behind the files, so undoing creates something to save, and
  // redoing takes it away again.
  CtrlKey(*window, Qt::Key_Z);
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
  // Row 1 held "B", and the Up key had moved on to row 0, so finding "B" current means that undo
  // went back to the record it changed.
  EXPECT_EQ(Text(marks, marks.currentIndex().row(), "name"), "B") << "the record is current";
  CtrlKey(*window, Qt::Key_Y);
  EXPECT_TRUE(Tables(*window) == edited);
  EXPECT_FALSE(window->Project().HasUnsavedChanges()) << "back as saved";

  // Loading replaces the tables the steps were made on, so the history has to be empty afterwards.
  window->findChild<QAction*>("Load1")->trigger();
  EXPECT_EQ(window->Edit().History().Stack().count(), 0);
}

TEST_F(EditHistoryTest, TheKeysActOnTheTextOfAnOpenCellEditor) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  Click(marks, 1, "name");
  Click(marks, 1, "name");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor(marks) != nullptr; }));
  QLineEdit* editor = Editor(marks);
  QTest::keyClicks(editor, "xy");
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(editor->text(), "Bxy");
  // The text was not posted, so Ctrl+Z had no table step to act on and must not have made one.
  EXPECT_EQ(window->Edit().History().Stack().count(), 0);
}

}  // namespace
}  // namespace waybook::test
