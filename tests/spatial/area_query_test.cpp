// What the map asks of the index beside its views: the bounds of a
// category's or a selection's marks, the marks inside a rectangle, and a
// mark given singly whatever the clusters (the current one).
#include <algorithm>
#include <cmath>
#include <optional>

#include "spatial_fixture.h"

namespace waybook::test {
namespace {

// Fixed-point Web Mercator keeps a degree to about 1e-7.
constexpr double kNear = 1e-6;

void ExpectBounds(const std::optional<GeoBounds>& found, const std::optional<GeoBounds>& expected,
                  const char* what) {
  ASSERT_EQ(found.has_value(), expected.has_value()) << what;
  if (!found) return;
  EXPECT_NEAR(found->south, expected->south, kNear) << what;
  EXPECT_NEAR(found->west, expected->west, kNear) << what;
  EXPECT_NEAR(found->north, expected->north, kNear) << what;
  EXPECT_NEAR(found->east, expected->east, kNear) << what;
}

class AreaQueryTest : public SpatialTest {
 protected:
  std::vector<std::int64_t> IdsOf(const std::vector<DataTable::Bookmark>& records) const {
    std::vector<std::int64_t> ids;
    for (const DataTable::Bookmark b : records)
      ids.push_back(marks.RecordAt(b).Int(marks.Field("id")));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(AreaQueryTest, BoundsOfCategoriesAndOfRecords) {
  MarkIndex index(marks);
  struct Case {
    const char* what;
    std::vector<std::int64_t> categories;
    std::optional<GeoBounds> expected;
  };
  const std::vector<Case> byCategory = {
      {"category 1: Moscow, the lake and the isle", {1}, GeoBounds{10.0, 29.99, 55.78, 179.5}},
      {"category 2: the spring and the road", {2}, GeoBounds{55.5, 30.0, 60.0, 38.0}},
      {"both", {1, 2}, GeoBounds{10.0, 29.99, 60.0, 179.5}},
      {"no categories", {}, std::nullopt},
      {"a category of no marks", {99}, std::nullopt},
  };
  for (const Case& c : byCategory)
    ExpectBounds(index.BoundsOfCategories(c.categories), c.expected, c.what);

  struct RecordsCase {
    const char* what;
    std::vector<std::int64_t> ids;
    std::optional<GeoBounds> expected;
  };
  const std::vector<RecordsCase> byRecords = {
      {"one point: a box of no size", {1}, GeoBounds{55.75, 37.5, 55.75, 37.5}},
      {"two points", {1, 3}, GeoBounds{55.75, 30.0, 60.0, 37.5}},
      {"a point and a mark without points", {2, 7}, GeoBounds{55.78, 37.45, 55.78, 37.45}},
      {"only a mark without points", {7}, std::nullopt},
      {"no records", {}, std::nullopt},
  };
  for (const RecordsCase& c : byRecords) {
    std::vector<DataTable::Bookmark> records;
    for (const std::int64_t id : c.ids) records.push_back(Stored(id));
    ExpectBounds(index.BoundsOfRecords(records), c.expected, c.what);
  }
}

TEST_F(AreaQueryTest, BoundsFollowAMovedMark) {
  MarkIndex index(marks);
  marks.EditBookmark(Stored(3));
  marks.SetBytes(marks.Field("lonlatarr"), PointRecord(31.0, 61.0));
  for (const char* bound : {"lonL", "LonR"}) marks.SetFloat(marks.Field(bound), 31.0);
  for (const char* bound : {"latT", "LatB"}) marks.SetFloat(marks.Field(bound), 61.0);
  marks.Post();
  ExpectBounds(index.BoundsOfCategories({2}), GeoBounds{55.5, 31.0, 61.0, 38.0}, "category 2");
  ExpectBounds(index.BoundsOfRecords({Stored(3)}), GeoBounds{61.0, 31.0, 61.0, 31.0}, "the mark");
}

TEST_F(AreaQueryTest, MarksWhollyInsideTheArea) {
  MarkIndex index(marks);
  struct Case {
    const char* what;
    GeoBounds area;
    std::vector<std::int64_t> categories;
    std::vector<std::int64_t> ids;
  };
  const std::vector<Case> cases = {
      {"Moscow's points; the road reaches out", {55.6, 37.3, 55.9, 37.8}, {1, 2}, {1, 2}},
      {"the road too when the area holds it", {55.4, 36.9, 56.1, 38.1}, {1, 2}, {1, 2, 5}},
      {"only the categories asked for", {55.4, 36.9, 56.1, 38.1}, {2}, {5}},
      {"no categories", {55.4, 36.9, 56.1, 38.1}, {}, {}},
      {"the lake wholly, not in part", {49.95, 29.95, 50.05, 30.05}, {1}, {6}},
      {"the lake in part", {49.95, 29.95, 50.05, 30.0}, {1}, {}},
      {"across the antimeridian from the west", {0, 170, 20, 190}, {1}, {4}},
      {"across the antimeridian from the east", {0, -190, 20, -170}, {1}, {4}},
      {"a world further east", {0, 530, 20, 550}, {1}, {4}},
      {"wider than the world", {-85, -400, 85, 400}, {1, 2}, {1, 2, 3, 4, 5, 6}},
      {"nowhere", {-10, -40, 10, -20}, {1, 2}, {}},
      {"west beyond east", {0, 40, 80, 30}, {1, 2}, {}},
      {"no place", {std::nan(""), 30, 80, 40}, {1, 2}, {}},
  };
  for (const auto method : {MarkIndex::QueryMethod::Automatic, MarkIndex::QueryMethod::Scan}) {
    index.SetQueryMethod(method);
    for (const Case& c : cases) {
      EXPECT_EQ(IdsOf(index.MarksWithin(c.area, c.categories)), c.ids) << c.what;
    }
  }
}

TEST_F(AreaQueryTest, TheMarkGivenAloneIsNeverCountedInACluster) {
  MarkIndex index(marks);
  const ViewRequest moscow = View(37.3, 55.6, 37.8, 55.9, 5);
  struct Case {
    const char* what;
    ViewRequest request;
    std::vector<std::int64_t> singles;
    std::vector<std::int64_t> clusterCounts;
  };
  const auto with = [](ViewRequest request, std::optional<std::int64_t> alone,
                       std::vector<std::int64_t> categories = {1, 2}, std::size_t cap = 5000) {
    request.alone = alone;
    request.categories = std::move(categories);
    request.cap = cap;
    return request;
  };
  const std::vector<Case> cases = {
      {"none alone: one cluster", with(moscow, std::nullopt), {}, {3}},
      {"one of the cluster alone", with(moscow, 1), {1}, {2}},
      {"alone beyond the cap", with(moscow, 2, {1, 2}, 0), {2}, {2}},
      {"alone in a category not shown", with(moscow, 5, {1}), {5}, {2}},
      {"alone outside the view", with(moscow, 3), {}, {3}},
      {"alone without points", with(moscow, 7), {}, {3}},
      {"an id of no mark", with(moscow, 12345), {}, {3}},
  };
  for (const Case& c : cases) {
    const ViewAnswer answer = index.Query(c.request);
    EXPECT_EQ(Ids(answer), c.singles) << c.what;
    EXPECT_EQ(Counts(answer), c.clusterCounts) << c.what;
  }
}

}  // namespace
}  // namespace waybook::test
