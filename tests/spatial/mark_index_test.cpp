// Answers to map views: which marks meet the view, which are given singly
// and which are counted in clusters.
#include <algorithm>
#include <cmath>
#include <functional>

#include "spatial_fixture.h"

namespace waybook::test {
namespace {

// Builds an index over the fixture's marks table, sends it views and checks the answers. Each case
// pairs a request with the ids expected singly and the sizes of the clusters, and is run under
// every query method in the list, so the methods must agree. The later tests look inside an
// answer: where a mark stands, what a cluster reports, and which points a simplified shape keeps.
struct QueryCase {
  const char* what;
  ViewRequest request;
  std::vector<std::int64_t> singles;
  std::vector<std::int64_t> clusterCounts;  // northmost first
};

// The request comes by value, so a case changes its own copy and the shared view stays whole for
// the next.
ViewRequest With(ViewRequest request, const std::function<void(ViewRequest&)>& change) {
  change(request);
  return request;
}

class MarkIndexQueryTest : public SpatialTest {};

TEST_F(MarkIndexQueryTest, GivesTheMarksOfTheViewSinglyOrInClusters) {
  // Marks 1 and 2 and the road 5 meet this view. At zoom 5 they make one cluster of three; a cap
  // of 1 turns marks 1 and 2 into clusters of one each.
  const ViewRequest moscow = View(37.3, 55.6, 37.8, 55.9, 12);
  const std::vector<QueryCase> cases = {
      {"apart at zoom 12", moscow, {1, 2, 5}, {}},
      {"in one cell at zoom 8; the road is larger than a cell",
       With(moscow, [](ViewRequest& r) { r.zoom = 8; }),
       {5},
       {2}},
      {"all in one cell at zoom 5", With(moscow, [](ViewRequest& r) { r.zoom = 5; }), {}, {3}},
      {"nothing clustered from noClusterZoom",
       With(moscow,
            [](ViewRequest& r) {
              r.zoom = 5;
              // Equal to the zoom on purpose: the limit itself is already unclustered, so the
              // three marks come back singly.
              r.noClusterZoom = 5;
            }),
       {1, 2, 5},
       {}},
      {"over the cap the lone marks go into clusters; the road stays",
       With(moscow, [](ViewRequest& r) { r.cap = 1; }),
       {5},
       {1, 1}},
      {"only the shown categories",
       With(View(-180, -85, 180, 85, 3), [](ViewRequest& r) { r.categories = {2}; }),
       {3, 5},
       {}},
      {"no categories, no marks",
       With(moscow, [](ViewRequest& r) { r.categories.clear(); }),
       {},
       {}},
      {"outside every mark", View(-40, -10, -20, 10, 5), {}, {}},
      {"a view no map reports", View(-1e300, -10, 1e300, 10, 5), {}, {}},
      {"a view of no place", View(std::nan(""), -10, 20, 10, 5), {}, {}},
      {"across the antimeridian from the west", View(170, 0, 190, 20, 5), {4}, {}},
      {"across the antimeridian from the east", View(-190, 0, -170, 20, 5), {4}, {}},
      {"wider than the world: each mark once",
       With(View(-540, -85, 540, 85, 2), [](ViewRequest& r) { r.categories = {1}; }),
       {4, 6},
       {2}},
  };
  MarkIndex index(marks);
  EXPECT_EQ(index.Size(), 6u) << "the mark without points is not indexed";
  for (const auto method : {MarkIndex::QueryMethod::Automatic, MarkIndex::QueryMethod::Tree,
                            MarkIndex::QueryMethod::Scan}) {
    index.SetQueryMethod(method);
    for (const QueryCase& c : cases) {
      const ViewAnswer answer = index.Query(c.request);
      // The lists are compared in order, so single marks must come by ascending id.
      EXPECT_EQ(Ids(answer), c.singles) << c.what << ", method " << int(method);
      EXPECT_EQ(Counts(answer), c.clusterCounts) << c.what << ", method " << int(method);
    }
  }
}

TEST_F(MarkIndexQueryTest, MarksAcrossTheAntimeridianStandWhereTheViewShowsThem) {
  MarkIndex index(marks);
  const ViewAnswer east = index.Query(View(170, 0, 190, 20, 5));
  const ViewAnswer west = index.Query(View(-190, 0, -170, 20, 5));
  ASSERT_EQ(east.marks.size(), 1u);
  ASSERT_EQ(west.marks.size(), 1u);
  EXPECT_EQ(east.marks[0].points, (std::vector<GeoPoint>{{10.0, 179.5}}));
  // The mark is stored at 179.5, but this view runs from -190 to -170, so it is given one turn
  // lower, at -180.5. Points hold the latitude first.
  EXPECT_EQ(west.marks[0].points, (std::vector<GeoPoint>{{10.0, 179.5 - 360}}));
  EXPECT_EQ(east.marks[0].shape, TMarkShape::msPoint);
  EXPECT_EQ(east.marks[0].name, "Isle");
}

TEST_F(MarkIndexQueryTest, AClusterGivesTheMeanCentreAndTheBoundsOfItsMarks) {
  MarkIndex index(marks);
  const ViewAnswer answer = index.Query(View(37.3, 55.6, 37.8, 55.9, 8));
  ASSERT_EQ(answer.clusters.size(), 1u);
  const ViewCluster& c = answer.clusters[0];
  EXPECT_NEAR(c.centre.lon, (37.5 + 37.45) / 2, 1e-6);
  // The longitude must be the mean, 37.475; the latitude need only lie between the two marks.
  EXPECT_GT(c.centre.lat, 55.75);
  EXPECT_LT(c.centre.lat, 55.78);
  EXPECT_NEAR(c.west, 37.45, 1e-6);
  EXPECT_NEAR(c.east, 37.5, 1e-6);
  EXPECT_NEAR(c.south, 55.75, 1e-6);
  EXPECT_NEAR(c.north, 55.78, 1e-6);
  // Panning keeps the clusters where they are.
  const ViewAnswer panned = index.Query(View(37.1, 55.5, 37.6, 55.8, 8));
  ASSERT_EQ(panned.clusters.size(), 1u);
  // Both marks are still inside the moved view, so the centre is compared without a tolerance.
  EXPECT_EQ(panned.clusters[0].centre, c.centre);
}

struct ShapeCase {
  const char* what;
  std::int64_t id;
  int zoom;
  TMarkShape shape;
  std::size_t points;
};

TEST_F(MarkIndexQueryTest, PathsAndAreasAreSimplifiedForTheZoomKeepingTheirEnds) {
  // The lake has 40 points and its first again, 41; the road has steps 0 to 20, 21 points. The
  // lake's ends coincide, so four points are a triangle.
  const std::vector<ShapeCase> cases = {
      {"an area seen from afar keeps four points", 6, 3, TMarkShape::msPolygon, 4},
      {"an area seen from close keeps every point", 6, 18, TMarkShape::msPolygon, 41},
      {"a path seen from afar keeps its ends", 5, 3, TMarkShape::msPolyline, 2},
      {"a path seen from close keeps every point", 5, 16, TMarkShape::msPolyline, 21},
  };
  const std::vector<MarkRow> rows = SampleMarks();
  MarkIndex index(marks);
  for (const ShapeCase& c : cases) {
    ViewRequest request = View(-180, -85, 180, 85, c.zoom);
    // With the limit at 0 no zoom here clusters, and the mark can be looked up by id.
    request.noClusterZoom = 0;
    const ViewAnswer answer = index.Query(request);
    const auto it = std::find_if(answer.marks.begin(), answer.marks.end(),
                                 [&](const ViewMark& m) { return m.id == c.id; });
    ASSERT_NE(it, answer.marks.end()) << c.what;
    EXPECT_EQ(it->shape, c.shape) << c.what;
    EXPECT_EQ(it->points.size(), c.points) << c.what;
    // Sample ids count from 1 in row order, so mark 6 is rows[5].
    const TArrayExtended stored = DecodeMarkPoints(rows[std::size_t(c.id - 1)].points);
    EXPECT_EQ(it->points.front(), (GeoPoint{stored.front().Lat, stored.front().Lon})) << c.what;
    EXPECT_EQ(it->points.back(), (GeoPoint{stored.back().Lat, stored.back().Lon})) << c.what;
  }
}

}  // namespace
}  // namespace waybook::test
