// The keys of everyday work (Ctrl+S, Ctrl+O, Ctrl+Q, Ctrl+I, Space on a
// "visible" cell, F6 and Ctrl+Tab between the window's parts) and the
// projects opened by "Open…" and "Open Recent", pressed and clicked as a
// user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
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
  static void Press(TfrmMain& window, Qt::Key key,
                    Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr && target->window() == &window ? target : &window, key,
                    modifiers);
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

TEST_F(OpenKeysTest, CtrlSAndAltSSaveWhatIsBeingTypedIntoACell) {
  auto window = LoadedWindow();
  TypeWithoutEnter(window->GRMarks(), 0, QStringLiteral("Typed"));
  QTest::keyClick(Editor(window->GRMarks()), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
  EXPECT_NE(ReadFile(projectDir_ / "marks.sml").find("Typed"), std::string::npos);
  EXPECT_FALSE(window->Project().HasUnsavedChanges());

  // The menu bar's items have access keys: Alt+S is "Save" too.
  TypeWithoutEnter(window->GRMarks(), 0, QStringLiteral("Again"));
  Key(window->GRMarks(), Qt::Key_Return);
  Key(window->GRMarks(), Qt::Key_Down);
  ASSERT_TRUE(window->Project().HasUnsavedChanges());
  Press(*window, Qt::Key_S, Qt::AltModifier);
  EXPECT_NE(ReadFile(projectDir_ / "marks.sml").find("Again"), std::string::npos);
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

// Space on a "visible" cell flips it as one posted edit and one step; a
// click on the drawn check box still does not.
TEST_F(OpenKeysTest, SpaceFlipsAVisibleCellAsOneStep) {
  auto window = LoadedWindow();
  for (DataGrid* grid : {&window->GRMarks(), &window->GrCats()}) {
    SCOPED_TRACE(grid == &window->GrCats() ? "categories" : "marks");
    const int column = grid->Model().ColumnOf("visible");
    const auto checked = [&] {
      const QModelIndex cell = grid->Model().index(grid->Model().CurrentRow(), column);
      return cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    const bool before = checked();
    Click(*grid, 0, "visible");
    EXPECT_EQ(checked(), before);
    const int steps = window->Edit().History().Stack().index();
    Key(*grid, Qt::Key_Space);
    QTest::qWait(20);
    EXPECT_EQ(checked(), !before);
    EXPECT_EQ(grid->Model().Table().State(), TableState::Browse) << "the edit is posted";
    EXPECT_EQ(window->Edit().History().Stack().index(), steps + 1);
    Key(*grid, Qt::Key_Space);
    QTest::qWait(20);
    EXPECT_EQ(checked(), before);
    window->Edit().History().Stack().undo();
    EXPECT_EQ(checked(), !before);
  }
}

TEST_F(OpenKeysTest, F6AndCtrlTabMoveTheFocusBetweenTheWindowsParts) {
  auto window = LoadedWindow();
  window->GrCats().setFocus();
  QWidget* memo = window->findChild<QPlainTextEdit*>();
  ASSERT_NE(memo, nullptr);
  const auto focused = [] { return QApplication::focusWidget(); };
  Press(*window, Qt::Key_F6, Qt::NoModifier);
  EXPECT_EQ(focused(), &window->GRMarks());
  Press(*window, Qt::Key_F6, Qt::NoModifier);
  EXPECT_EQ(focused(), memo);
  Press(*window, Qt::Key_F6, Qt::NoModifier);
  EXPECT_EQ(focused(), &window->GrCats()) << "the search field and the map are not shown";
  Press(*window, Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(focused(), memo);
  // Tab moves between cells; Ctrl+Tab leaves the grid.
  window->GrCats().setFocus();
  Key(window->GrCats(), Qt::Key_Tab);
  EXPECT_EQ(focused(), &window->GrCats());
  Press(*window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(focused(), &window->GRMarks());
  // With the search field shown, it follows the description.
  window->Find().Start();
  window->GRMarks().setFocus();
  Press(*window, Qt::Key_F6, Qt::NoModifier);
  Press(*window, Qt::Key_F6, Qt::NoModifier);
  EXPECT_EQ(focused(), &window->Find().Field());
}

// F10 gives the menu bar the keyboard, as Alt alone does: its first item
// highlighted, the arrow keys move along it, Down opens a menu, Enter runs
// its item, Escape goes back to where the keyboard was.
TEST_F(OpenKeysTest, F10ReachesTheMenuBar) {
  auto window = LoadedWindow();
  QMenuBar* bar = window->menuBar();
  const auto active = [&] {
    return bar->activeAction() != nullptr ? bar->activeAction()->objectName() : QString();
  };
  window->GRMarks().setFocus();
  Press(*window, Qt::Key_F10, Qt::NoModifier);
  EXPECT_EQ(QApplication::focusWidget(), bar);
  EXPECT_EQ(active(), "Load1");
  for (const char* next : {"Open1", "OpenRecent1", "Save1", "mnExportMP"}) {
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(active(), next);
  }
  QTest::keyClick(bar, Qt::Key_Left);
  EXPECT_EQ(active(), "Save1");
  QTest::keyClick(bar, Qt::Key_Right);
  QTest::keyClick(bar, Qt::Key_Down);
  auto* exportMenu = window->findChild<QMenu*>(QStringLiteral("mnExportMPMenu"));
  ASSERT_NE(exportMenu, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return exportMenu->isVisible(); }));
  // Enter on "Visible to KML" runs it: the save dialog is asked.
  QTest::keyClick(exportMenu, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !exportMenu->isVisible(); }));
  EXPECT_EQ(dialogs_.saveDialogs.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), &window->GRMarks());
  // F10 and Escape: the keyboard is back in the marks grid.
  Press(*window, Qt::Key_F10, Qt::NoModifier);
  EXPECT_EQ(active(), "Load1");
  QTest::keyClick(bar, Qt::Key_Escape);
  EXPECT_EQ(active(), "");
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &window->GRMarks(); }));
}

}  // namespace
}  // namespace waybook::test
