// A window opens as the last one closed was left: its size and place, the
// width of the categories grid; a place outside the screens is moved inside.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

#include "database/project/recovery_journal.h"
#include "grid_window.h"

namespace waybook::test {
namespace {

class WindowLayoutTest : public GridWindowTest {
 protected:
  WindowLayoutTest() { std::filesystem::remove(LayoutFile()); }
  ~WindowLayoutTest() override { std::filesystem::remove(LayoutFile()); }
  static std::filesystem::path LayoutFile() { return JournalFolder() / "window.ini"; }
  static QSplitter& Categories(TfrmMain& window) {
    return *window.findChild<QSplitter*>(QStringLiteral("Splitter1"));
  }
  // Drags the splitter's handle `dx` pixels to the right with the mouse.
  static void DragHandle(QSplitter& splitter, int dx) {
    QSplitterHandle* handle = splitter.handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(dx, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(dx, 0));
  }
};

TEST_F(WindowLayoutTest, TheNextWindowOpensAsTheLastOneWasLeft) {
  auto main = LoadedWindow();
  const int designedCategories = Categories(*main).sizes()[0];

  TfrmMain& second = SecondWindow(*main);
  second.resize(600, 400);
  second.move(10, 10);
  QTest::qWait(20);
  DragHandle(Categories(second), 50);
  const int categories = Categories(second).sizes()[0];
  EXPECT_NEAR(categories, designedCategories + 50, 2);
  second.close();

  TfrmMain& third = SecondWindow(*main);
  QTest::qWait(20);
  EXPECT_EQ(third.size(), QSize(600, 400));
  EXPECT_EQ(third.pos(), QPoint(30, 30));  // a new window's usual step aside
  EXPECT_EQ(Categories(third).sizes()[0], categories);
}

TEST_F(WindowLayoutTest, APlaceOutsideEveryScreenIsMovedInside) {
  {
    QSettings file(QString::fromStdString(LayoutFile().string()), QSettings::IniFormat);
    file.setValue("window/place", QRect(50000, -9000, 700, 500));
    file.setValue("window/categoriesWidth", "not a width");
  }
  auto main = LoadedWindow();
  EXPECT_EQ(main->size(), QSize(700, 500));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(QRect(main->pos(), main->size())))
      << main->pos().x() << "," << main->pos().y() << " on " << screen.width() << "x"
      << screen.height();
  EXPECT_GT(Categories(*main).sizes()[0], 0);
}

}  // namespace
}  // namespace waybook::test
