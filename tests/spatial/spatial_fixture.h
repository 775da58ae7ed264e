#pragma once
// A small marks table and its index, and the answers to views in a form a
// test compares at a glance.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/project/marks_tables.h"
#include "database/spatial/mark_index.h"
#include "database/table/data_table.h"
#include "table_builders.h"

namespace waybook::test {

// Marks 1 and 2 stand 0.06 degrees apart in Moscow (in one cell up to zoom 8), 3 in the north, 4
// just west of the antimeridian; 5 is a road of 1 by 0.5 degrees around Moscow, 6 a small lake, 7
// has no points. Categories: 1 and 2.
inline std::vector<MarkRow> SampleMarks() {
  std::vector<std::pair<double, double>> lake;
  for (int i = 0; i < 40; ++i) {
    const double a = 2 * 3.141592653589793 * i / 40;
    lake.push_back({30.0 + 0.01 * std::cos(a), 50.0 + 0.01 * std::sin(a)});
  }
  lake.push_back(lake.front());
  std::vector<std::pair<double, double>> road;
  for (int i = 0; i <= 20; ++i)
    road.push_back({37.0 + i * 0.05, 55.5 + (i % 2) * 0.001 + i * 0.025});
  return {
      {1, "Ford", 1, 0, std::nullopt, std::string("ford.bmp"), PointRecord(37.5, 55.75)},
      {2, "Bridge", 1, 0, std::nullopt, std::nullopt, PointRecord(37.45, 55.78)},
      {3, "Spring", 2, 0, std::nullopt, std::nullopt, PointRecord(30.0, 60.0)},
      {4, "Isle", 1, 0, std::nullopt, std::nullopt, PointRecord(179.5, 10.0)},
      {5, "Road", 2, 0, std::nullopt, std::nullopt, PointList(road)},
      {6, "Lake", 1, 0, std::nullopt, std::nullopt, PointList(lake)},
      {7, "Nothing", 1, 0, std::nullopt, std::nullopt, std::string()},
  };
}

class SpatialTest : public ::testing::Test {
 protected:
  SpatialTest() {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.Open(CategoriesPacket({{1, "Roads"}, {2, "Wells"}}, 3));
    marks.Open(MarksPacket(SampleMarks(), 8));
  }

  static ViewRequest View(double west, double south, double east, double north, int zoom) {
    ViewRequest request = ViewRequest::Of(west, south, east, north, zoom);
    request.categories = {1, 2};
    return request;
  }
  static std::vector<std::int64_t> Ids(const ViewAnswer& answer) {
    std::vector<std::int64_t> ids;
    for (const ViewMark& mark : answer.marks) ids.push_back(mark.id);
    return ids;
  }
  static std::vector<std::int64_t> Counts(const ViewAnswer& answer) {
    std::vector<std::int64_t> counts;
    for (const ViewCluster& cluster : answer.clusters) counts.push_back(cluster.count);
    return counts;
  }
  DataTable::Bookmark Stored(std::int64_t id) const {
    const std::size_t f = marks.Field("id");
    for (DataTable::Bookmark b = 1; b <= marks.Packet().rows.size(); ++b) {
      if (marks.IsCurrent(b) && marks.RecordAt(b).Int(f) == id) return b;
    }
    return DataTable::kNoBookmark;
  }

  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
};

}  // namespace waybook::test
