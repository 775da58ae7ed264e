// A real drag of marks from one window's marks grid onto another window's
// categories grid, through the platform's drag and drop. Needs an X
// display (run under xvfb-run); skipped on the offscreen platform, which
// has no drag and drop of its own.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "grid_window.h"

namespace waybook::test {
namespace {

class RealDragTest : public GridWindowTest {};

TEST_F(RealDragTest, MarksDraggedOntoAnotherWindowAreCopied) {
  if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    GTEST_SKIP() << "the offscreen platform has no drag and drop";
  }
  auto window = LoadedWindow();
  TfrmMain& second = SecondWindow(*window);
  second.move(window->pos() + QPoint(window->width() + 20, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  Click(second.GRMarks(), 0, "name");
  Click(second.GRMarks(), 2, "name", Qt::ControlModifier);

  DataGrid& cats = window->GrCats();
  const QPoint target = cats.viewport()->mapTo(window.get(), Cell(cats, 1, "name"));  // "Пустая"
  QWindow* sourceWindow = second.windowHandle();
  QWindow* targetWindow = window->windowHandle();
  const QPoint start =
      second.GRMarks().viewport()->mapTo(&second, Cell(second.GRMarks(), 2, "name"));
  // While the drag runs its own loop, the mouse moves over the target and
  // is released there.
  QTimer::singleShot(300, [&] {
    QTest::mouseMove(targetWindow, target + QPoint(0, 2));
    QTimer::singleShot(150, [&] {
      QTest::mouseMove(targetWindow, target);
      QTimer::singleShot(150,
                         [&] { QTest::mouseRelease(targetWindow, Qt::LeftButton, {}, target); });
    });
  });
  QTest::mousePress(sourceWindow, Qt::LeftButton, {}, start);
  QTest::mouseMove(sourceWindow, start + QPoint(15, 0));
  QTest::mouseMove(sourceWindow, start + QPoint(30, 0));

  DataTable& marks = window->Project().CDMarks();
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks.ChangeCount() == 2; }, 5000));
  EXPECT_EQ(second.Project().CDMarks().ChangeCount(), 0);
}

}  // namespace
}  // namespace waybook::test
