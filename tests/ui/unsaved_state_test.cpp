// The window shows whether it has unsaved changes: "*" after its caption and
// "N unsaved changes" in the status bar, gone after a save (which says what
// it saved) or an undo back to it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>

#include "grid_window.h"

namespace waybook::test {
namespace {

class UnsavedStateTest : public GridWindowTest {
 protected:
  static QString Unsaved(TfrmMain& window) {
    auto* label = window.findChild<QLabel*>(QStringLiteral("UnsavedChanges"));
    return label == nullptr ? QStringLiteral("(none)") : label->text();
  }
  void Rename(TfrmMain& window, int row, const QString& name) {
    DataGrid& marks = window.GRMarks();
    Click(marks, row, "name");
    Key(marks, Qt::Key_F2);
    TypeIntoEditor(marks, name);
    Key(marks, row == 0 ? Qt::Key_Down : Qt::Key_Up);
    QTest::qWait(20);
  }
};

TEST_F(UnsavedStateTest, TheTitleAndTheStatusBarCountTheStepsSinceTheSave) {
  auto window = LoadedWindow();
  const QString caption = ShownTitle(*window);
  EXPECT_FALSE(caption.endsWith('*'));
  EXPECT_EQ(Unsaved(*window), QString());

  Rename(*window, 0, QStringLiteral("First"));
  EXPECT_EQ(ShownTitle(*window), caption + "*");
  EXPECT_EQ(Unsaved(*window), QStringLiteral("1 unsaved change"));
  Rename(*window, 1, QStringLiteral("Second"));
  EXPECT_EQ(Unsaved(*window), QStringLiteral("2 unsaved changes"));

  QUndoStack& stack = window->Edit().History().Stack();
  stack.undo();
  EXPECT_EQ(Unsaved(*window), QStringLiteral("1 unsaved change"));
  stack.undo();
  EXPECT_EQ(ShownTitle(*window), caption);
  EXPECT_EQ(Unsaved(*window), QString());

  stack.redo();
  auto* save = window->findChild<QAction*>(QStringLiteral("Save1"));
  QMenuBar* bar = window->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(save).center());
  EXPECT_EQ(ShownTitle(*window), caption);
  EXPECT_EQ(Unsaved(*window), QString());
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Saved 6 marks in ")))
      << window->statusBar()->currentMessage().toStdString();
  // Undoing what was saved is a change again.
  stack.undo();
  EXPECT_EQ(ShownTitle(*window), caption + "*");
  EXPECT_EQ(Unsaved(*window), QStringLiteral("1 unsaved change"));
}

}  // namespace
}  // namespace waybook::test
