// The status bar tells what the current mark is and measures: where a point
// is, how long a path is, how large an area is, on the WGS84 ellipsoid.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

#include "database/project/mark_measure.h"
#include "grid_window.h"
#include "table_builders.h"
#include "ui/status/mark_measure_label.h"

namespace waybook::test {
namespace {

using LonLat = std::vector<std::pair<double, double>>;

TArrayExtended Points(const LonLat& lonLat) { return DecodeMarkPoints(PointList(lonLat)); }

LonLat Closed(LonLat points) {
  points.push_back(points.front());
  return points;
}

// GeographicLib's own examples: the geodesic from JFK to Heathrow is
// 5551.759 km; its Antarctica polygon has a perimeter of 16831067.89 m and
// an area of 13662703680020.1 m².
const LonLat kAntarctica = {
    {-58, -63.1}, {-74, -72.9}, {-102, -71.9}, {-102, -74.9}, {-131, -74.3}, {-163, -77.5},
    {163, -77.4}, {172, -71.7}, {140, -65.9},  {113, -65.7},  {88, -66.6},   {59, -66.9},
    {25, -69.8},  {-4, -70.0},  {-14, -71.0},  {-33, -77.3},  {-46, -77.9},  {-61, -74.7}};

TEST(MarkMeasure, TheStatusBarTextOfEachKindOfMark) {
  LonLat clockwise = kAntarctica;
  std::reverse(clockwise.begin(), clockwise.end());
  const struct {
    const char* what;
    LonLat points;
    const char* text;
  } cases[] = {
      {"a point: latitude first", {{55.453406, 55.910202}}, "Point 55.910202, 55.453406"},
      {"a point in the south-west", {{-70.125, -33.5}}, "Point -33.500000, -70.125000"},
      {"JFK to Heathrow", {{-73.8, 40.6}, {-0.5, 51.6}}, "Path, 2 points, 5551.76 km"},
      {"a path over three points",
       {{37.5, 55.75}, {37.6, 55.75}, {37.6, 55.8}},
       "Path, 3 points, 11.85 km"},
      {"a path under a kilometre", {{0, 0}, {0, 0.001}}, "Path, 2 points, 111 m"},
      {"Antarctica", Closed(kAntarctica),
       "Area, 18 points, 13662703.68 km\u00B2 (perimeter 16831.1 km)"},
      {"Antarctica the other way round", Closed(clockwise),
       "Area, 18 points, 13662703.68 km\u00B2 (perimeter 16831.1 km)"},
      {"an area under a square kilometre", Closed({{0, 0}, {0.001, 0}, {0.001, 0.001}, {0, 0.001}}),
       "Area, 4 points, 1.23 ha (perimeter 444 m)"},
      {"an area under a hundredth of a hectare",
       Closed({{0, 0}, {0.00005, 0}, {0.00005, 0.00005}, {0, 0.00005}}),
       "Area, 4 points, 31 m\u00B2 (perimeter 22 m)"},
      {"no points", {}, "No points"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkMeasureText(MeasureMark(Points(c.points))), QString::fromUtf8(c.text)) << c.what;
  }
}

class MarkMeasureWindowTest : public GridWindowTest {
 protected:
  MarkMeasureWindowTest() {
    WriteProjectTables(
        projectDir_, {{1, "Places"}},
        {{11, "Point", 1, 1, std::nullopt, std::nullopt, PointRecord(30.25, 59.5)},
         {12, "Path", 1, 2, std::nullopt, std::nullopt, PointList({{-73.8, 40.6}, {-0.5, 51.6}})},
         {13, "Area", 1, 3, std::nullopt, std::nullopt, PointList(Closed(kAntarctica))},
         {14, "Empty", 1, 4, std::nullopt, std::nullopt, std::string()}});
  }
  static QString Shown(TfrmMain& window) {
    QTest::qWait(10);  // the label follows the cursor once the events are handled
    auto* label = window.findChild<QLabel*>(QStringLiteral("MarkMeasure"));
    return label == nullptr ? QStringLiteral("(none)") : label->text();
  }
};

TEST_F(MarkMeasureWindowTest, TheNoteFollowsTheCurrentMark) {
  auto window = LoadedWindow();
  DataGrid& marks = window->GRMarks();
  Click(marks, 0, "name");
  EXPECT_EQ(Shown(*window), QStringLiteral("Point 59.500000, 30.250000"));
  Key(marks, Qt::Key_Down);
  EXPECT_EQ(Shown(*window), QStringLiteral("Path, 2 points, 5551.76 km"));
  Click(marks, 2, "name");
  EXPECT_EQ(Shown(*window),
            QString::fromUtf8("Area, 18 points, 13662703.68 km² (perimeter 16831.1 km)"));
  window->grab().save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/mark_measure.png"));
  Key(marks, Qt::Key_Down);
  EXPECT_EQ(Shown(*window), QStringLiteral("No points"));
  // A new row has no points yet; leaving it empty goes back to the mark.
  Key(marks, Qt::Key_Insert);
  EXPECT_EQ(Shown(*window), QStringLiteral("No points"));
  Key(marks, Qt::Key_Escape);
  Click(marks, 0, "name");
  EXPECT_EQ(Shown(*window), QStringLiteral("Point 59.500000, 30.250000"));
}

}  // namespace
}  // namespace waybook::test
