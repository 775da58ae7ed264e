// The keys of everyday work (Ctrl+S, Ctrl+O, Ctrl+Q, Ctrl+I) and the
// projects opened by "Open…" and "Open Recent", pressed and clicked as a
// user does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>

#include "grid_window.h"
#include "ui/start/recent_projects.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

class OpenKeysTest : public GridWindowTest {
 protected:
  // The list of recent projects of this test alone.
  OpenKeysTest() : previousState_(qgetenv("XDG_STATE_HOME")) {
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(temp_.path().toStdString() + "/state"));
  }
  ~OpenKeysTest() override { qputenv("XDG_STATE_HOME", previousState_); }
  // A shortcut reaches the active window only.
  static void Press(TfrmMain& window, Qt::Key key) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key, Qt::ControlModifier);
  }
  QByteArray previousState_;

  static void TypeWithoutEnter(DataGrid& grid, int row, const QString& text) {
    Click(grid, row, "name");
    Key(grid, Qt::Key_F2);
    QLineEdit* editor = Editor(grid);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
  }
  static QStringList RecentItems(TfrmMain& window, QList<bool>* enabled = nullptr) {
    auto* menu = window.findChild<QMenu*>(QStringLiteral("OpenRecentMenu"));
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) return {};
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* item : menu->actions()) {
      texts << item->text();
      if (enabled) *enabled << item->isEnabled();
    }
    return texts;
  }
};

TEST_F(OpenKeysTest, CtrlSSavesWhatIsBeingTypedIntoACell) {
  auto window = LoadedWindow();
  TypeWithoutEnter(window->GRMarks(), 0, QStringLiteral("Typed"));
  QTest::keyClick(Editor(window->GRMarks()), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
  EXPECT_NE(ReadFile(projectDir_ / "marks.sml").find("Typed"), std::string::npos);
  EXPECT_FALSE(window->Project().HasUnsavedChanges());
}

TEST_F(OpenKeysTest, CtrlOOpensAnotherProjectAfterTheQuestionAndRecentProjectsFollow) {
  auto window = LoadedWindow();
  TypeWithoutEnter(window->GRMarks(), 0, QStringLiteral("Dropped"));
  Key(window->GRMarks(), Qt::Key_Return);
  Key(window->GRMarks(), Qt::Key_Down);
  dialogs_.directories.push_back(QString::fromStdString(secondDir_.string()));
  dialogs_.closeAnswer = TCloseAnswer::caNo;
  Press(*window, Qt::Key_O);
  EXPECT_EQ(dialogs_.directoryChoosers, 1);
  EXPECT_EQ(dialogs_.saveQuestions, 1);
  EXPECT_EQ(Text(window->GrCats(), 0, "name"), QStringLiteral("Other"));
  EXPECT_EQ(ReadFile(projectDir_ / "marks.sml").find("Dropped"), std::string::npos);

  const QString first = QString::fromStdString(secondDir_.string() + "/");
  const QString second = QString::fromStdString(projectDir_.string() + "/");
  EXPECT_EQ(RecentItems(*window), (QStringList{first, second}));

  // A folder that holds no project any more is greyed; the others open.
  const fs::path gone = fs::path(temp_.path().toStdString()) / "gone";
  WriteProjectTables(gone, {{1, "G"}}, {});
  RememberProject(gone.string() + "/");
  fs::remove_all(gone);
  QList<bool> enabled;
  EXPECT_EQ(RecentItems(*window, &enabled).size(), 3);
  EXPECT_EQ(enabled, (QList<bool>{false, true, true}));
  auto* menu = window->findChild<QMenu*>(QStringLiteral("OpenRecentMenu"));
  menu->actions()[2]->trigger();
  EXPECT_EQ(dialogs_.saveQuestions, 1) << "nothing unsaved to ask about";
  EXPECT_EQ(Text(window->GrCats(), 0, "name"), QStringLiteral("Броды"));
}

TEST_F(OpenKeysTest, CtrlQClosesTheWindowWithTheQuestionAndCtrlIImports) {
  auto main = LoadedWindow();
  TfrmMain& second = SecondWindow(*main);
  TypeWithoutEnter(second.GRMarks(), 0, QStringLiteral("Kept"));
  Key(second.GRMarks(), Qt::Key_Return);
  Key(second.GRMarks(), Qt::Key_Down);
  Press(second, Qt::Key_Q);
  EXPECT_EQ(dialogs_.saveQuestions, 1);
  EXPECT_TRUE(second.isVisible()) << "the question was cancelled";
  dialogs_.closeAnswer = TCloseAnswer::caNo;
  Press(second, Qt::Key_Q);
  EXPECT_TRUE(second.isHidden());

  Press(*main, Qt::Key_I);
  EXPECT_EQ(dialogs_.importDialogs, 1);
}

}  // namespace
}  // namespace waybook::test
