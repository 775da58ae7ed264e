// Marks changed as the map changes them: stored points, closing points and
// bounds, on a marks table in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "table_builders.h"
#include "ui/map/map_mark_edits.h"

namespace waybook::test {
namespace {

// Checks how a mark's points reach its row: SetMarkPoints replaces those of an existing mark,
// FillPlacedMark fills a record being inserted. The fixture opens a categories table and a marks
// table holding a point, a three-vertex path and an area whose last point repeats its first. Tests
// pass points latitude first, then compare the stored bytes and the four bounds with what they
// expect. Refused points must leave both the data and the table's state as they were.
class MapMarkEditsTest : public ::testing::Test {
 protected:
  MapMarkEditsTest() {
    ConfigureCategoriesTable(cats_);
    ConfigureMarksTable(marks_, cats_);
    cats_.Open(CategoriesPacket({{1, "Cat"}}, 2));
    marks_.Open(MarksPacket(
        {{1, "Point", 1, 0, std::nullopt, std::nullopt, PointRecord(10, 20)},
         {2, "Path", 1, 0, std::nullopt, std::nullopt, PointList({{10, 20}, {11, 21}, {12, 20}})},
         {3, "Area", 1, 0, std::nullopt, std::nullopt,
          PointList({{10, 20}, {11, 21}, {12, 20}, {10, 20}})}},
        4));
  }

  // Moves the table's current row as well, so the id must be one of the fixture's rows.
  DataTable::Bookmark Mark(int id) {
    marks_.LocateInteger(marks_.Field("id"), id);
    return marks_.GetBookmark();
  }
  std::string Stored(int id) {
    marks_.LocateInteger(marks_.Field("id"), id);
    return std::string(marks_.AsBytes(marks_.Field("lonlatarr")));
  }
  std::vector<double> Bounds(int id) {
    marks_.LocateInteger(marks_.Field("id"), id);
    return {marks_.AsFloat(marks_.Field("lonL")), marks_.AsFloat(marks_.Field("latT")),
            marks_.AsFloat(marks_.Field("LonR")), marks_.AsFloat(marks_.Field("LatB"))};
  }

  // Declared before marks_, which is configured with it, so it is constructed first and destroyed
  // last.
  DataTable cats_{"CDCats"};
  DataTable marks_{"CDMarks"};
};

// A point the map moved: stored from its double, the four bytes after the
// two values zero.
std::string Moved(double lon, double lat) {
  // Twenty bytes keep both values and the zeros restore the 24 of one vertex, so the expected
  // bytes do not depend on the tail PointRecord writes.
  return PointRecord(lon, lat).substr(0, 20) + std::string(4, '\0');
}

struct EditCase {
  const char* label;
  int id;
  TMarkShape shape;
  // Latitude comes first here, while PointRecord, PointList and Moved take longitude first. An
  // area is given without its closing point.
  std::vector<GeoPoint> points;  // as the map sends them
  std::string stored;            // expected "lonlatarr"
  std::vector<double> bounds;    // lonL, latT, LonR, LatB
};

TEST_F(MapMarkEditsTest, PointsAreStoredWithTheirBoundsAndUnmovedVerticesKeepTheirBytes) {
  const std::vector<EditCase> cases = {
      {"a point moved",
       1,
       TMarkShape::msPoint,
       {{-33.5, 151.25}},
       Moved(151.25, -33.5),
       {151.25, -33.5, 151.25, -33.5}},
      {"a longitude from a repeated world",
       1,
       TMarkShape::msPoint,
       {{5, 190}},
       Moved(-170, 5),
       {-170, 5, -170, 5}},
      {"a vertex inserted",
       2,
       TMarkShape::msPolyline,
       {{20, 10}, {25, 10.5}, {21, 11}, {20, 12}},
       PointRecord(10, 20) + Moved(10.5, 25) + PointRecord(11, 21) + PointRecord(12, 20),
       {10, 25, 12, 20}},
      {"a vertex deleted",
       2,
       TMarkShape::msPolyline,
       {{20, 10}, {20, 12}},
       PointList({{10, 20}, {12, 20}}),
       {10, 20, 12, 20}},
      {"an area's first vertex moved: its closing point follows",
       3,
       TMarkShape::msPolygon,
       {{19, 9}, {21, 11}, {20, 12}},
       Moved(9, 19) + PointRecord(11, 21) + PointRecord(12, 20) + Moved(9, 19),
       {9, 21, 12, 19}},
  };
  // The cases share one table and build on each other: "a vertex deleted" starts from the four
  // vertices the insertion left, not from the fixture's three.
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetMarkPoints(marks_, Mark(c.id), c.shape, c.points);
    EXPECT_EQ(Stored(c.id), c.stored);
    EXPECT_EQ(Bounds(c.id), c.bounds);
  }
}

// A path of one point and an area of two are refused, as is a NaN coordinate. The refusal must
// leave no change counted and no edit open, hence the checks of ChangeCount and State.
TEST_F(MapMarkEditsTest, TooFewOrInvalidPointsChangeNothing) {
  const std::string path = Stored(2);
  const std::string area = Stored(3);
  EXPECT_THROW(SetMarkPoints(marks_, Mark(2), TMarkShape::msPolyline, {{20, 10}}),
               std::runtime_error);
  EXPECT_THROW(SetMarkPoints(marks_, Mark(3), TMarkShape::msPolygon, {{20, 10}, {21, 11}}),
               std::runtime_error);
  EXPECT_THROW(
      SetMarkPoints(marks_, Mark(2), TMarkShape::msPolyline, {{20, 10}, {std::nan(""), 11}}),
      std::runtime_error);
  EXPECT_EQ(Stored(2), path);
  EXPECT_EQ(Stored(3), area);
  EXPECT_EQ(marks_.ChangeCount(), 0);
  EXPECT_EQ(marks_.State(), TableState::Browse);
}

TEST_F(MapMarkEditsTest, APlacedMarkFillsTheRecordBeingInserted) {
  marks_.Insert();
  FillPlacedMark(marks_, TMarkShape::msPolygon, {{1, 2}, {1.5, 3}, {2, 2}});
  marks_.SetAsString(marks_.Field("name"), "New");
  marks_.Post();
  // Three placed points are stored as four, the first repeated at the end. The test sets only the
  // name itself; the visible flag and the category must already be filled in.
  EXPECT_EQ(std::string(marks_.AsBytes(marks_.Field("lonlatarr"))),
            Moved(2, 1) + Moved(3, 1.5) + Moved(2, 2) + Moved(2, 1));
  EXPECT_TRUE(marks_.AsBoolean(marks_.Field("visible")));
  EXPECT_EQ(marks_.AsInteger(marks_.Field("categoryid")), 1);
  EXPECT_EQ(marks_.AsFloat(marks_.Field("latT")), 2.0);
}

}  // namespace
}  // namespace waybook::test
