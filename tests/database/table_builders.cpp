/*
 * Builds categories and marks packets in memory so that tests can write, read and open them
 * without a file. Coordinates pass through AppendExtended into point records, PointList joins
 * those into one blob, and MarksPacket decodes the blob again to work out the bounds of a mark.
 * Fields are set by position, so the numbers must stay in step with CategoriesFieldDefs and
 * MarksFieldDefs.
 */
#include "table_builders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/project/mark_geometry.h"
#include "database/project/marks_tables.h"

namespace waybook::test {
// Writes low byte first: eight bytes of significand with its top bit set, then fifteen bits of
// exponent and the sign. For 1.0, frexp gives 0.5 and 1, so the significand is 2^63 and the last
// two bytes are FF 3F. Zero leaves the bytes at zero.
void AppendExtended(std::string& out, double value) {
  unsigned char bytes[10] = {};
  if (std::isnan(value)) {
    bytes[7] = 0xC0;  // quiet NaN: integer bit and top fraction bit
    bytes[8] = 0xFF;
    bytes[9] = 0x7F;
  } else if (value != 0) {
    int exponent;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    // Exact: a double has 53 significant bits, and a fraction below 1 stays below 2^64.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    // One less, since frexp scales to [0.5, 1) while the stored form counts from [1, 2).
    const int biased = exponent - 1 + 16383;
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(significand >> (8 * i));
    bytes[8] = static_cast<unsigned char>(biased & 0xFF);
    bytes[9] = static_cast<unsigned char>((biased >> 8) & 0x7F);
  }
  // Tests the sign bit and not value < 0, so that -0.0 keeps its sign.
  if (std::signbit(value)) bytes[9] |= 0x80;
  out.append(reinterpret_cast<const char*>(bytes), 10);
}

std::string PointRecord(double lon, double lat) {
  std::string out;
  AppendExtended(out, lon);
  AppendExtended(out, lat);
  out.append("\x01\x02\x03\x04", 4);  // meaningless bytes, kept by copies
  return out;
}

std::string PointList(const std::vector<std::pair<double, double>>& points) {
  std::string out;
  for (const auto& [lon, lat] : points) out += PointRecord(lon, lat);
  return out;
}

Datapacket CategoriesPacket(const std::vector<CatRow>& rows, std::int64_t autoInc) {
  Datapacket p;
  p.fields = CategoriesFieldDefs();
  p.autoIncValue = autoInc;
  RecordBuilder b(p.fields.size());
  for (const auto& row : rows) {
    b.Reset();
    b.SetInt(0, row.id);
    b.SetRaw(1, row.name);
    b.SetBool(2, row.visible);
    b.SetInt(3, 0);
    b.SetInt(4, 19);
    p.rows.push_back({b.Build(), 0});
  }
  return p;
}

Datapacket MarksPacket(const std::vector<MarkRow>& rows, std::int64_t autoInc) {
  Datapacket p;
  p.fields = MarksFieldDefs();
  p.autoIncValue = autoInc;
  RecordBuilder b(p.fields.size());
  for (const auto& row : rows) {
    b.Reset();
    b.SetInt(0, row.id);
    b.SetRaw(1, row.name);
    // A field that is not set stays null, while an empty string is a set value.
    if (row.descr) b.SetRaw(2, *row.descr);
    b.SetInt(3, row.scale1);
    b.SetInt(4, 0);
    b.SetRaw(5, row.points);
    // The bounds of the points, as a save writes them; marks without points
    // keep the bounds every mark had here before.
    const TArrayExtended points = DecodeMarkPoints(row.points);
    double west = 37.5, north = 55.75, east = 37.5, south = 55.75;
    if (!points.empty()) {
      // Starts from a real point; starting from the defaults would stretch the bounds to 37.5,
      // 55.75. Points (1, 2) and (3, 4) give west 1, north 4, east 3, south 2.
      west = east = points.front().Lon;
      north = south = points.front().Lat;
      for (const TMarkPoint& point : points) {
        west = std::min(west, point.Lon);
        east = std::max(east, point.Lon);
        north = std::max(north, point.Lat);
        south = std::min(south, point.Lat);
      }
    }
    b.SetFloat(6, west);
    b.SetFloat(7, north);
    b.SetFloat(8, east);
    b.SetFloat(9, south);
    b.SetInt(10, -16776961);
    b.SetInt(11, 255);
    b.SetBool(12, true);
    if (row.picname) b.SetRaw(13, *row.picname);
    b.SetInt(14, row.categoryid);
    p.rows.push_back({b.Build(), 0});
  }
  return p;
}

}  // namespace waybook::test
