// Where the editor window opens on screens of different sizes: the designed
// place 526, 194 when the window fits there, else moved onto the screen's
// free area.
#include <gtest/gtest.h>

#include <QRect>

#include "ui/start/main_layout.h"
#include "ui/start/window_place.h"

namespace waybook {
namespace {

TEST(WindowPlace, TheDesignedPlaceWhereTheWindowFitsElseInsideTheFreeArea) {
  const QPoint designedPlace(kDesignedLeft, kDesignedTop);
  const QSize designedSize(kDesignedWidth, kDesignedHeight);  // 930 x 516
  const struct {
    const char* screen;
    QRect available;
    QSize window;
    QPoint expected;
  } cases[] = {
      {"1920x1080, panel below", {0, 0, 1920, 1040}, designedSize, designedPlace},
      {"1920x1080, window 1.25 times the designed size",
       {0, 0, 1920, 1040},
       {1163, 645},
       designedPlace},
      {"a free area that ends at the window's right edge",
       {0, 0, 1456, 900},
       designedSize,
       designedPlace},
      {"1366x768, panel below", {0, 0, 1366, 728}, designedSize, {436, 194}},
      {"1366x768, panel at the left", {64, 0, 1302, 768}, designedSize, {436, 194}},
      {"1366x768, window 1.25 times the designed size", {0, 0, 1366, 728}, {1163, 645}, {203, 83}},
      {"1280x1024", {0, 0, 1280, 1024}, designedSize, {350, 194}},
      {"1024x768, panel above", {0, 32, 1024, 736}, designedSize, {94, 194}},
      {"1024x600, the height just fits", {0, 0, 1024, 516}, designedSize, {94, 0}},
      {"second screen right of a 1920 one", {1920, 0, 1366, 768}, designedSize, {1920, 194}},
      {"second screen above the first", {0, -1080, 1920, 1080}, designedSize, {526, -516}},
      // Smaller than the window: it starts at the free area's edge and
      // keeps its size.
      {"800x600: too narrow", {0, 0, 800, 600}, designedSize, {0, 84}},
      {"800x480 with a panel above: too narrow and too low",
       {0, 24, 800, 456},
       designedSize,
       {0, 24}},
      {"640x480 at the right of another screen", {1366, 0, 640, 480}, designedSize, {1366, 0}},
      {"no free area known", {}, designedSize, designedPlace},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceInside(QRect(designedPlace, c.window), c.available), c.expected) << c.screen;
  }
}

}  // namespace
}  // namespace waybook
