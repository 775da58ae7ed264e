// Point lists, shapes and reading a mark.
#include <gtest/gtest.h>

#include <cmath>

#include "database/project/mark_info.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "table_builders.h"

namespace waybook {
namespace {

using test::PointList;
using test::PointRecord;

// Overwrites one 80-bit coordinate of a valid record, low byte first: longitude takes bytes 0 to
// 9, latitude 10 to 19. The 1 in byte 6 of the significand is what makes this a NaN; without it
// the same bytes would spell infinity.
std::string NaNRecord(bool inLongitude) {
  std::string r = PointRecord(1, 1);
  const std::size_t at = inLongitude ? 0 : 10;
  // exponent all ones, significand with more than the integer bit
  for (int i = 0; i < 8; ++i) r[at + std::size_t(i)] = 0;
  r[at + 6] = char(0x01);
  r[at + 7] = char(0x80);
  r[at + 8] = char(0xFF);
  r[at + 9] = char(0x7F);
  return r;
}

// Unlike a NaN, an infinite longitude must not end the list. The loop stops before byte 7, which
// holds the integer bit and is set on its own.
std::string InfinityRecord() {
  std::string r = PointRecord(1, 1);
  for (int i = 0; i < 7; ++i) r[std::size_t(i)] = 0;
  r[7] = char(0x80);
  r[8] = char(0xFF);
  r[9] = char(0x7F);
  return r;
}

// Records take 24 bytes, so 50 bytes give two points and 23 give none. A NaN in either coordinate
// drops its own record and the ones after it, however valid those are.
TEST(MarkPoints, DecodeByWholeRecordsUpToTheFirstNaN) {
  const std::string two = PointList({{37.5, 55.75}, {-0.125, 10}});
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t points;
  };
  const Case cases[] = {
      {"48 bytes", two, 2},
      {"50 bytes", two + "xy", 2},
      {"NaN latitude in the second", PointRecord(1, 2) + NaNRecord(false) + PointRecord(3, 4), 1},
      {"NaN longitude in the first", NaNRecord(true) + PointRecord(3, 4), 0},
      {"infinite longitude", PointRecord(1, 2) + InfinityRecord(), 2},
      {"23 bytes", two.substr(0, 23), 0},
      {"empty", "", 0},
      {"five records, NaN third",
       PointList({{1, 1}, {2, 2}}) + NaNRecord(true) + PointList({{4, 4}, {5, 5}}), 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeMarkPoints(c.bytes).size(), c.points) << c.what;
  }
  // These coordinates are exact in binary, so they can be compared without a tolerance.
  const auto pts = DecodeMarkPoints(two);
  EXPECT_EQ(pts[0].Lon, 37.5);
  EXPECT_EQ(pts[0].Lat, 55.75);
  EXPECT_EQ(pts[1].Lon, -0.125);
  EXPECT_TRUE(std::isinf(DecodeMarkPoints(PointRecord(1, 2) + InfinityRecord())[1].Lon));
}

// One point is a point. From two points up, a last point equal to the first in both coordinates
// makes a polygon, otherwise a polyline. Equality is by value, so 0.0 matches -0.0.
TEST(MarkPoints, ShapeRule) {
  struct Case {
    const char* what;
    std::string bytes;
    TMarkShape shape;
  };
  const Case cases[] = {
      {"one point", PointList({{1, 2}}), TMarkShape::msPoint},
      {"two equal points", PointList({{1, 2}, {1, 2}}), TMarkShape::msPolygon},
      {"closed four", PointList({{1, 2}, {3, 4}, {5, 6}, {1, 2}}), TMarkShape::msPolygon},
      {"same longitude, other latitude", PointList({{1, 2}, {3, 4}, {1, 5}}),
       TMarkShape::msPolyline},
      {"zero and minus zero", PointList({{0.0, 2}, {3, 4}, {-0.0, 2}}), TMarkShape::msPolygon},
      {"empty", "", TMarkShape::msNone},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkShape(DecodeMarkPoints(c.bytes)), c.shape) << c.what;

  // Values a double cannot tell apart still differ when stored differently.
  std::string a = PointRecord(1, 2), b = PointRecord(1, 2);
  // The stored significand has 64 bits and a double keeps 53, so this bit is lost on conversion.
  // The shape therefore can't be decided from the rounded doubles alone.
  b[0] = char(b[0] ^ 1);  // lowest significand bit of the longitude
  EXPECT_EQ(MarkShape(DecodeMarkPoints(a + PointRecord(3, 3) + b)), TMarkShape::msPolyline);
}

TEST(ReadCurrentMark, TakesWholeValuesAndTreatsNullsAsEmpty) {
  DataTable cats("CDCats"), marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.Open(test::CategoriesPacket({{1, "a"}, {2, "b"}}, 3));
  const std::string longDescr(1500, 'd');
  marks.Open(test::MarksPacket({{1, "m", 1, 0, longDescr, std::string("i.png")}}, 2));

  TMarkInfo info = ReadCurrentMark(marks);
  EXPECT_EQ(info.Name, "m");
  EXPECT_EQ(info.Descr, longDescr);
  EXPECT_EQ(info.PicName, "i.png");
  EXPECT_EQ(info.Color1, -16776961);
  EXPECT_EQ(info.Color2, 255);
  EXPECT_TRUE(info.Visible);
  ASSERT_EQ(info.Points.size(), 1u);

  // Nulls must read as 0, false and empty text, not as values left from the first read.
  marks.Edit();
  for (const char* f : {"color1", "color2", "visible", "descr"}) marks.SetNull(marks.Field(f));
  marks.Post();
  info = ReadCurrentMark(marks);
  EXPECT_EQ(info.Color1, 0);
  EXPECT_EQ(info.Color2, 0);
  EXPECT_FALSE(info.Visible);
  EXPECT_EQ(info.Descr, "");

  cats.Next();  // no marks in "b"
  info = ReadCurrentMark(marks);
  EXPECT_EQ(info.Name, "");
  EXPECT_TRUE(info.Points.empty());
}

TEST(MarkCopy, KeepsThePointBytesExactly) {
  DataTable cats("CDCats"), marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.Open(test::CategoriesPacket({{1, "a"}, {2, "b"}}, 3));
  const std::string bytes = PointList({{1, 2}, {3, 4}}) + NaNRecord(true) + "tail";
  marks.Open(test::MarksPacket({{1, "m", 1, 0, std::nullopt, std::nullopt, bytes}}, 2));
  // Taken before the category moves: position 0 counts among the marks presented, and "b" has
  // none.
  const Record original = marks.PresentedRecord(0);
  cats.Next();
  marks.Insert();
  // The copied values include category 1, so the new category has to be set after them.
  marks.SetValues(original);
  marks.SetInteger(marks.Field("categoryid"), 2);
  marks.Post();
  // Decoding would stop at the NaN after two points, so a copy rebuilt from points would lose the
  // last 28 bytes.
  EXPECT_EQ(marks.AsBytes(marks.Field("lonlatarr")), bytes);
}

}  // namespace
}  // namespace waybook
