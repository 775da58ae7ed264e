// The window and tables that other programs change while it holds them: the
// status bar says so, "Save" merges, an unmergeable change asks before it is
// overwritten, and marks of no category are offered a category on open.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "UnMain.h"
#include "database/project/marks_tables.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

// Runs the main window over a small project in a temporary folder and changes the project's files
// behind its back, either through a second project object or by writing a file directly. The
// tables are written when the fixture is built, so a test can still replace them before it calls
// LoadedWindow. From then on a test edits through the grid, changes the files, clicks the menu and
// compares three things: the files, what the fake dialogs recorded, and whether the project still
// counts as changed. The window is a local of the test and so is destroyed before the dialogs and
// the folder it was given.
class DiskChangesTest : public ::testing::Test {
 protected:
  DiskChangesTest() : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb") {
    WriteProjectTables(projectDir_, SampleCategories(), SampleMarks());
  }

  std::unique_ptr<TfrmMain> LoadedWindow() {
    auto window = std::make_unique<TfrmMain>(dialogs_, projectDir_.string());
    window->show();
    window->activateWindow();
    // Keys typed later need a window that has the focus, so activation is awaited before anything
    // is loaded.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ClickMenu(*window, "Load1");
    return window;
  }
  // Clicks an item of the menu bar with the mouse.
  static void ClickMenu(TfrmMain& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromUtf8(name));
    // A failed ASSERT leaves just this helper, so the calling test runs on without the click.
    ASSERT_NE(action, nullptr) << name;
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
  }
  static QString StatusText(TfrmMain& window) {
    auto* bar = window.findChild<QStatusBar*>();
    // A missing bar reads as an empty message, so a caller waiting for some text runs into its
    // timeout.
    return bar == nullptr ? QString() : bar->currentMessage();
  }
  // Another program adds a mark to the first category and saves.
  void AddMarkElsewhere(const char* name) {
    // A project object of its own shares nothing but the files with the window, whose tables in
    // memory stay as they were.
    MarksProject other;
    other.OpenProject(projectDir_.string());
    DataTable& marks = other.CDMarks();
    marks.Insert();
    marks.SetAsString(marks.Field("name"), name);
    marks.Post();
    other.SaveProject();
  }
  // Renames the current category by typing into the grid: the first key
  // opens the cell's editor, Enter ends it, a row change posts the edit.
  static void RenameCategory(TfrmMain& window, const QString& name) {
    DataGrid& grid = window.GrCats();
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), 1));
    // For "Gullies" the grid gets the "G" and the editor it opens gets "ullies".
    QTest::keyClicks(&grid, name.left(1));
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (editor = grid.findChild<QLineEdit*>()) != nullptr; }));
    QTest::keyClicks(editor, name.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Down);
  }

  // Must stay declared before projectDir_, because members are built in the order of declaration
  // and projectDir_ asks this one for its path.
  QTemporaryDir temp_;
  fs::path projectDir_;
  FakeDialogs dialogs_;
};

TEST_F(DiskChangesTest, SaveMergesWhatAnotherProgramSavedMeanwhile) {
  auto window = LoadedWindow();
  EXPECT_TRUE(StatusText(*window).isEmpty());
  RenameCategory(*window, QStringLiteral("Gullies"));
  // Shows that the rename was posted; without it the save below would have nothing of its own to
  // merge.
  ASSERT_TRUE(window->Project().HasUnsavedChanges());

  AddMarkElsewhere("Tunnel");
  // The change is noticed while events run, which the wait lets happen, for at most five seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return StatusText(*window).startsWith("The tables changed on disk"); }, 5000));

  ClickMenu(*window, "Save1");

  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
  ASSERT_EQ(dialogs_.messages.size(), 1);
  EXPECT_EQ(dialogs_.messages[0],
            "The tables had changed on disk; your changes were merged into them.");
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
  // One edit from each side is looked for in the files: the window's rename and the other
  // program's new mark.
  EXPECT_NE(ReadFile(projectDir_ / kCategoriesFile).find("Gullies"), std::string::npos);
  EXPECT_NE(ReadFile(projectDir_ / kMarksFile).find("Tunnel"), std::string::npos);
  ASSERT_TRUE(QTest::qWaitFor([&] { return StatusText(*window).isEmpty(); }, 5000));
}

TEST_F(DiskChangesTest, AnUnmergeableChangeIsOverwrittenOnlyWhenTheUserSaysSo) {
  auto window = LoadedWindow();
  RenameCategory(*window, QStringLiteral("Gullies"));
  const fs::path marksFile = projectDir_ / kMarksFile;
  std::string other = ReadFile(marksFile);
  // A further field in the table's definition, with the rows untouched, is what makes the merge
  // impossible. Were there no "<FIELD " in the file, insert would throw on the position npos.
  other.insert(other.find("<FIELD "), "<FIELD attrname=\"extra\" fieldtype=\"i4\"/>");
  { std::ofstream(marksFile, std::ios::binary) << other; }

  // Refusing comes first: the file must keep the other program's text byte for byte, and the edit
  // must stay unsaved so that the second click still has something to write.
  dialogs_.confirmAnswer = false;
  ClickMenu(*window, "Save1");
  ASSERT_EQ(dialogs_.confirmations.size(), 1);
  EXPECT_TRUE(dialogs_.confirmations[0].contains("Overwrite them?"));
  EXPECT_TRUE(dialogs_.errors.isEmpty());
  EXPECT_EQ(ReadFile(marksFile), other);
  EXPECT_TRUE(window->Project().HasUnsavedChanges());

  dialogs_.confirmAnswer = true;
  ClickMenu(*window, "Save1");
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
  // The text that was overwritten survives in the backup, while the new file has lost the added
  // field.
  EXPECT_EQ(ReadFile(projectDir_ / "marks.~sml"), other);
  EXPECT_EQ(ReadFile(marksFile).find("extra"), std::string::npos);
}

TEST_F(DiskChangesTest, MarksOfNoCategoryAreOfferedACategoryOnOpen) {
  std::vector<MarkRow> marks = SampleMarks();
  marks.push_back({40, "Lost", 9});
  // Replaces the tables the constructor wrote, before a window reads them.
  WriteProjectTables(projectDir_, SampleCategories(), marks);
  // Set before the window loads, since the question comes up during the load.
  dialogs_.confirmAnswer = true;

  auto window = LoadedWindow();

  ASSERT_EQ(dialogs_.confirmations.size(), 1);
  EXPECT_TRUE(dialogs_.confirmations[0].startsWith("1 mark belongs to no category"));
  const DataTable& cats = window->Project().CDCats();
  // The new category is the current one, which is why the marks grid shows just the one recovered
  // mark. Both exist in memory until a save, so the project counts as changed.
  EXPECT_EQ(cats.AsString(cats.Field("name")), "Recovered");
  EXPECT_EQ(window->GRMarks().Model().rowCount(), 1);
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
}

}  // namespace
}  // namespace waybook::test
