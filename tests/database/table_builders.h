#pragma once
// Small marks databases built in memory for tests.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/datapacket/datapacket.h"

namespace waybook::test {

// Appends a value as a stored 80-bit extended value (a NaN as a quiet NaN).
void AppendExtended(std::string& out, double value);

// The 24-byte stored record of one point.
std::string PointRecord(double lon, double lat);
std::string PointList(const std::vector<std::pair<double, double>>& points);

struct CatRow {
  int id;
  std::string name;
  bool visible = true;
};

struct MarkRow {
  int id;
  std::string name;
  int categoryid;
  int scale1 = 0;
  std::optional<std::string> descr = std::nullopt;
  std::optional<std::string> picname = std::nullopt;
  std::string points = PointRecord(37.5, 55.75);
};

Datapacket CategoriesPacket(const std::vector<CatRow>& rows, std::int64_t autoInc);
Datapacket MarksPacket(const std::vector<MarkRow>& rows, std::int64_t autoInc);

}  // namespace waybook::test
