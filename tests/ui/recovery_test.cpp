// Unsaved edits survive the end of their window (a kill, a crash, a logout)
// in a recovery journal that the next open offers to restore; "Load" and
// closing never drop them without asking, and a "Load" that fails keeps
// the window's project and its changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <filesystem>
#include <fstream>
#include <memory>

#include "database/project/recovery_journal.h"
#include "grid_window.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

class RecoveryTest : public GridWindowTest {
 protected:
  // Renames the mark in the first row of "Родники" by typing, as a user does.
  void RenameFirstMark(TfrmMain& window, const QString& name) {
    DataGrid& marks = window.GRMarks();
    Click(marks, 0, "name");
    Key(marks, Qt::Key_F2);
    TypeIntoEditor(marks, name);
    Key(marks, Qt::Key_Down);  // leaving the row posts it
    QTest::qWait(20);          // the step closes in the event loop
  }
  static void ClickMenu(TfrmMain& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromUtf8(name));
    ASSERT_NE(action, nullptr) << name;
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
  }
  std::vector<FoundJournal> Journals() const { return FindJournals(projectDir_.string() + "/"); }
};

TEST_F(RecoveryTest, AnEditOfAWindowThatEndedIsRestoredAsAnUndoableStepAndSaved) {
  fs::path journal;
  {
    auto window = LoadedWindow();
    RenameFirstMark(*window, QStringLiteral("Spring by the road"));
    ASSERT_TRUE(window->Journal().Writer().HasFile());
    journal = window->Journal().Writer().File();
    EXPECT_TRUE(Journals().empty()) << "a living window's journal is not offered";
  }  // the window ends without a question, as at a kill
  ASSERT_TRUE(fs::exists(journal));

  dialogs_.restoreAnswer = TRestoreAnswer::raRestore;
  auto window = LoadedWindow();
  ASSERT_EQ(dialogs_.restoreQuestions.size(), 1);
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
  EXPECT_EQ(Text(window->GRMarks(), 0, "name"), QStringLiteral("Spring by the road"));
  EXPECT_TRUE(window->Project().HasUnsavedChanges());
  QUndoStack& stack = window->Edit().History().Stack();
  ASSERT_EQ(stack.count(), 1);
  EXPECT_EQ(stack.undoText(), QStringLiteral("edit of \"Spring by the road\""));
  // The restored changes are journaled again, under the same file.
  EXPECT_EQ(window->Journal().Writer().File(), journal);

  ClickMenu(*window, "Save1");
  EXPECT_NE(ReadFile(projectDir_ / "marks.sml").find("Spring by the road"), std::string::npos);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
}

TEST_F(RecoveryTest, DiscardRemovesTheJournalAndLaterKeepsIt) {
  {
    auto window = LoadedWindow();
    RenameFirstMark(*window, QStringLiteral("Z"));
  }
  dialogs_.restoreAnswer = TRestoreAnswer::raLater;
  LoadedWindow().reset();
  EXPECT_EQ(Journals().size(), 1u);
  dialogs_.restoreAnswer = TRestoreAnswer::raDiscard;
  auto window = LoadedWindow();
  EXPECT_EQ(dialogs_.restoreQuestions.size(), 2);
  EXPECT_EQ(Text(window->GRMarks(), 0, "name"), QStringLiteral("A"));
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
  EXPECT_TRUE(Journals().empty());
}

// "Load" replaces the tables only after the close question, answered as
// the close question is; undoing back to the save leaves nothing to ask.
TEST_F(RecoveryTest, LoadAsksBeforeItReplacesUnsavedChanges) {
  struct Case {
    TCloseAnswer answer;
    const char* nameAfter;
    bool savedOnDisk;
  };
  for (const Case& c :
       {Case{TCloseAnswer::caYes, "Renamed", true}, Case{TCloseAnswer::caNo, "A", false},
        Case{TCloseAnswer::caCancel, "Renamed", false}}) {
    SCOPED_TRACE(int(c.answer));
    WriteProjectTables(projectDir_, {{1, Cp("Родники")}}, {{11, "A", 1, 1}});
    auto window = LoadedWindow();
    RenameFirstMark(*window, QStringLiteral("Renamed"));
    dialogs_.saveQuestions = 0;
    dialogs_.closeAnswer = c.answer;
    ClickMenu(*window, "Load1");
    EXPECT_EQ(dialogs_.saveQuestions, 1);
    EXPECT_EQ(Text(window->GRMarks(), 0, "name"), QString::fromUtf8(c.nameAfter));
    EXPECT_EQ(ReadFile(projectDir_ / "marks.sml").find("Renamed") != std::string::npos,
              c.savedOnDisk);
    EXPECT_EQ(window->Project().HasUnsavedChanges(), c.answer == TCloseAnswer::caCancel);
    // Only the cancelled Load leaves changes to recover.
    EXPECT_EQ(window->Journal().Writer().HasFile(), c.answer == TCloseAnswer::caCancel);
    window->Journal().Discard();
  }
  auto window = LoadedWindow();
  RenameFirstMark(*window, QStringLiteral("Again"));
  window->Edit().History().Stack().undo();
  dialogs_.saveQuestions = 0;
  ClickMenu(*window, "Load1");
  EXPECT_EQ(dialogs_.saveQuestions, 0);
}

// Installed programs have no tables beside them; a damaged table fails the
// open after the question, answered "No": either way the window keeps its
// project, its changes and their history.
TEST_F(RecoveryTest, ALoadThatFailsKeepsTheProjectAndItsChanges) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged marks table" : "no tables");
    const fs::path installed = fs::path(temp_.path().toStdString()) / (damaged ? "bad" : "bin");
    fs::create_directories(installed);
    if (damaged) {
      WriteProjectTables(installed, {{1, "C"}}, {{1, "M", 1}});
      std::ofstream(installed / "marks.sml") << "<?xml version=\"1.0\"?><DATAPACKET";
    }
    dialogs_.errors.clear();
    dialogs_.saveQuestions = 0;
    dialogs_.closeAnswer = TCloseAnswer::caNo;
    TfrmMain window(dialogs_, installed.string());
    window.show();
    window.OpenProjectAtStart(projectDir_.string());
    RenameFirstMark(window, QStringLiteral("Kept"));
    const QString caption = ShownTitle(window);
    ClickMenu(window, "Load1");
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_TRUE(dialogs_.errors[0].contains(QString::fromStdString(installed.string())))
        << dialogs_.errors[0].toStdString();
    // Nothing to ask about when the folder has nothing to load.
    EXPECT_EQ(dialogs_.saveQuestions, damaged ? 1 : 0);
    EXPECT_EQ(ShownTitle(window), caption);
    EXPECT_EQ(Text(window.GRMarks(), 0, "name"), QStringLiteral("Kept"));
    EXPECT_EQ(window.Edit().History().Stack().count(), 1);
    EXPECT_TRUE(window.Journal().Writer().HasFile());
    ClickMenu(window, "Save1");
    EXPECT_NE(ReadFile(projectDir_ / "marks.sml").find("Kept"), std::string::npos);
    WriteProjectTables(projectDir_, {{1, Cp("Родники")}}, {{11, "A", 1, 1}});
  }
}

TEST_F(RecoveryTest, ABatchRunLeavesTheJournalAndSaysItIsThere) {
  {
    auto window = LoadedWindow();
    RenameFirstMark(*window, QStringLiteral("Left"));
  }
  ASSERT_EQ(Journals().size(), 1u);
  QProcess batch;
  batch.setWorkingDirectory(temp_.path());
  batch.start(QStringLiteral(WAYBOOK_EXE),
              {"-exportWPT", "-project", QString::fromStdString(projectDir_.string())});
  ASSERT_TRUE(batch.waitForFinished(30000));
  EXPECT_EQ(batch.exitCode(), 0);
  const QString err = QString::fromLocal8Bit(batch.readAllStandardError());
  EXPECT_TRUE(err.contains("left unsaved changes of this project")) << err.toStdString();
  EXPECT_TRUE(err.contains(QString::fromStdString(Journals().at(0).file.string())));
  EXPECT_EQ(Journals().size(), 1u);
}

TEST_F(RecoveryTest, ClosingTheFirstWindowAsksInEveryWindowWithUnsavedChanges) {
  auto main = LoadedWindow();
  TfrmMain& second = SecondWindow(*main);
  DataGrid& marks = second.GRMarks();
  Click(marks, 0, "name");
  Key(marks, Qt::Key_F2);
  TypeIntoEditor(marks, QStringLiteral("Changed there"));
  Key(marks, Qt::Key_Down);
  second.close();  // Cancel: it stays open with its change
  EXPECT_EQ(dialogs_.saveQuestions, 1);
  EXPECT_TRUE(second.isVisible());

  dialogs_.saveQuestions = 0;
  EXPECT_FALSE(main->close());
  EXPECT_EQ(dialogs_.saveQuestions, 1);
  EXPECT_TRUE(main->isVisible());

  // Closing the first window ends the program's event loop.
  dialogs_.closeAnswer = TCloseAnswer::caYes;
  QTimer::singleShot(0, main.get(), [&] { main->close(); });
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  safety.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_NE(ReadFile(secondDir_ / "marks.sml").find("Changed there"), std::string::npos);
}

}  // namespace
}  // namespace waybook::test
