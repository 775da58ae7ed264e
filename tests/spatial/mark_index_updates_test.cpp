// The index follows every change of the table: posts, deletes, restores
// and batches one by one, new data (an open, a merge) by building anew.
#include <algorithm>
#include <random>

#include "database/project/mark_geometry.h"
#include "spatial_fixture.h"

namespace waybook::test {
namespace {

// Changes the marks table through its own edit calls and checks that an index built beforehand
// keeps up. Bookmarks from the index are compared with a search of the table, and views with the
// marks known to stand there. The hand-written cases share one index held by the fixture; the
// random test builds its own and compares it with a plain scan of the rows. The last test starts
// from a table not yet open and calls Refresh once it is.
class MarkIndexUpdatesTest : public SpatialTest {
 protected:
  // The ids given singly at zoom 12 in a view about the point.
  std::vector<std::int64_t> Near(double lon, double lat) {
    ViewRequest request = View(lon - 0.2, lat - 0.1, lon + 0.2, lat + 0.1, 12);
    return Ids(index.Query(request));
  }
  // A point has no extent, so both longitude bounds and both latitude bounds take the same value.
  // The record is found through the index, so a move also relies on its bookmarks being current.
  void Move(std::int64_t id, double lon, double lat) {
    marks.EditBookmark(index.BookmarkOf(id));
    marks.SetBytes(marks.Field("lonlatarr"), PointRecord(lon, lat));
    marks.SetFloat(marks.Field("lonL"), lon);
    marks.SetFloat(marks.Field("LonR"), lon);
    marks.SetFloat(marks.Field("latT"), lat);
    marks.SetFloat(marks.Field("LatB"), lat);
    marks.Post();
  }
  // The id is not set here but read back from the record after the post.
  std::int64_t Add(const char* name, double lon, double lat) {
    marks.Insert();
    marks.SetAsString(marks.Field("name"), name);
    marks.SetInteger(marks.Field("categoryid"), 1);
    marks.SetBytes(marks.Field("lonlatarr"), PointRecord(lon, lat));
    marks.Post();
    return marks.AsInteger(marks.Field("id"));
  }

  // The base class has opened the table before this member is built, and the index is destroyed
  // before the table it refers to.
  MarkIndex index{marks};
};

TEST_F(MarkIndexUpdatesTest, PostsDeletesAndRestoresShowAtOnce) {
  const std::int64_t added = Add("Well", 10.0, 10.0);  // no bounds: taken from its point
  EXPECT_EQ(Near(10.0, 10.0), (std::vector<std::int64_t>{added}));
  EXPECT_EQ(index.BookmarkOf(added), Stored(added));

  const DataTable::Bookmark before = index.BookmarkOf(1);
  Move(1, 10.05, 10.05);
  EXPECT_NE(index.BookmarkOf(1), before) << "a modified record is a new version";
  EXPECT_EQ(index.BookmarkOf(1), Stored(1));
  // The answer goes by id, not by the time of the change: mark 1 comes first though it arrived
  // last.
  EXPECT_EQ(Near(10.0, 10.0), (std::vector<std::int64_t>{1, added}));
  EXPECT_EQ(Near(37.45, 55.78), (std::vector<std::int64_t>{2, 5}));

  // Taken before the delete, as Restore needs the record itself.
  const Record bridge = marks.RecordAt(index.BookmarkOf(2));
  marks.DeleteBookmark(index.BookmarkOf(2));
  EXPECT_EQ(Near(37.45, 55.78), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(index.BookmarkOf(2), DataTable::kNoBookmark);
  marks.Restore(bridge);
  EXPECT_EQ(Near(37.45, 55.78), (std::vector<std::int64_t>{2, 5}));
  EXPECT_EQ(index.BookmarkOf(2), Stored(2));

  // Points taken away: out of the index, still found by id.
  marks.EditBookmark(index.BookmarkOf(3));
  marks.SetNull(marks.Field("lonlatarr"));
  marks.Post();
  EXPECT_EQ(Near(30.0, 60.0), std::vector<std::int64_t>{});
  EXPECT_EQ(index.BookmarkOf(3), Stored(3));
  // Six marks at the start, one added, one deleted and restored, one stripped of its points: six
  // again.
  EXPECT_EQ(index.Size(), 6u);
}

TEST_F(MarkIndexUpdatesTest, ABatchOfChangesIsFollowed) {
  {
    // The inner scope closes the batch before the views are asked.
    EditBatch batch(marks);
    Move(1, 20.0, 20.0);
    // Looks its bookmark up again while the batch is open; the view below must still list mark 1
    // once.
    Move(1, 20.1, 20.0);  // twice within the batch
    marks.DeleteBookmark(index.BookmarkOf(2));
    Move(3, 20.0, 20.05);
  }
  EXPECT_EQ(Near(20.0, 20.0), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(Near(37.45, 55.78), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(index.BookmarkOf(1), Stored(1));
}

TEST_F(MarkIndexUpdatesTest, NewDataIsIndexedAnew) {
  Move(1, 20.0, 20.0);
  marks.DeleteBookmark(index.BookmarkOf(2));
  const std::uint64_t generation = marks.DataGeneration();
  marks.MergeChangeLog();  // renumbers the rows
  EXPECT_NE(marks.DataGeneration(), generation);
  // Mark 2 is left out as deleted; mark 7 has no points but keeps its bookmark.
  for (const std::int64_t id : {1, 3, 4, 5, 6, 7}) {
    EXPECT_EQ(index.BookmarkOf(id), Stored(id)) << id;
  }
  EXPECT_EQ(Near(20.0, 20.0), (std::vector<std::int64_t>{1}));
  Move(1, 21.0, 21.0);  // followed again after the rebuild
  EXPECT_EQ(Near(21.0, 21.0), (std::vector<std::int64_t>{1}));

  // The new mark stands just where mark 1 was moved to, so anything left of the old data would
  // show up beside it.
  marks.Open(
      MarksPacket({{40, "Cape", 1, 0, std::nullopt, std::nullopt, PointRecord(21.0, 21.0)}}, 41));
  EXPECT_EQ(Near(21.0, 21.0), (std::vector<std::int64_t>{40}));
  EXPECT_EQ(index.Size(), 1u);
  EXPECT_EQ(index.BookmarkOf(1), DataTable::kNoBookmark);
  marks.Close();
  EXPECT_EQ(Near(21.0, 21.0), std::vector<std::int64_t>{});
}

// Marks moved within their page's box and far from it, deleted, restored
// and added, many times over: every view agrees with the table.
ViewRequest With(ViewRequest view, std::vector<std::int64_t> categories) {
  view.categories = std::move(categories);
  return view;
}

// Holds the expected answers, worked out from the rows without the index. Paths run north-east, so
// the first point is the south-west corner of the box and the last the north-east one; SetPoints
// and InView both rely on this.
class MarkIndexAgreementTest : public SpatialTest {
 protected:
  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  }
  std::string Points(double lon, double lat, bool path) {
    return path ? PointList({{lon, lat}, {lon + 0.01, lat + 0.005}}) : PointRecord(lon, lat);
  }
  // Needs a record already in edit or insert; the caller posts it.
  void SetPoints(const std::string& points) {
    const TArrayExtended decoded = DecodeMarkPoints(points);
    marks.SetBytes(marks.Field("lonlatarr"), points);
    marks.SetFloat(marks.Field("lonL"), decoded.front().Lon);
    marks.SetFloat(marks.Field("LonR"), decoded.back().Lon);
    marks.SetFloat(marks.Field("latT"), decoded.back().Lat);
    marks.SetFloat(marks.Field("LatB"), decoded.front().Lat);
  }
  // Bookmarks count from 1, and rows that are no longer current are skipped.
  std::vector<std::int64_t> Current() const {
    std::vector<std::int64_t> ids;
    for (DataTable::Bookmark b = 1; b <= marks.Packet().rows.size(); ++b) {
      if (marks.IsCurrent(b)) ids.push_back(marks.RecordAt(b).Int(marks.Field("id")));
    }
    return ids;
  }
  // The marks of the view and categories, from the table itself.
  std::vector<std::int64_t> InView(const ViewRequest& view) const {
    std::vector<std::int64_t> ids;
    for (DataTable::Bookmark b = 1; b <= marks.Packet().rows.size(); ++b) {
      if (!marks.IsCurrent(b)) continue;
      const Record& r = marks.RecordAt(b);
      const auto category = r.Int(marks.Field("categoryid"));
      if (std::find(view.categories.begin(), view.categories.end(), category) ==
          view.categories.end()) {
        continue;
      }
      const TArrayExtended points = DecodeMarkPoints(r.Raw(marks.Field("lonlatarr")));
      // Two boxes meet when each begins no later than the other ends, and touching counts: a path
      // from 10.995 to 11.005 meets a view from 10 to 11.
      if (points.front().Lon <= view.east && points.back().Lon >= view.west &&
          points.front().Lat <= view.north && points.back().Lat >= view.south) {
        ids.push_back(r.Int(marks.Field("id")));
      }
    }
    // Rows are not in id order once marks have been edited, while the index answers by id.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  void Check(MarkIndex& index, int step) {
    for (const std::int64_t id : Current()) ASSERT_EQ(index.BookmarkOf(id), Stored(id)) << step;
    for (int v = 0; v < 8; ++v) {
      const double lon = Uniform(9.5, 12.5), lat = Uniform(49.6, 51.4);
      ViewRequest view = View(lon - Uniform(0, 1.5), lat - Uniform(0, 0.5), lon + Uniform(0, 1.5),
                              lat + Uniform(0, 0.5), 3 + v * 2);
      // Odd rounds ask for one category, even ones for all three; round 0 covers the whole area,
      // so it expects every current mark.
      view.categories = {1 + std::int64_t(random() % 3)};
      if (v % 2 == 0) view.categories = {1, 2, 3};
      if (v == 0) view = With(View(5, 45, 15, 55, 3), {1, 2, 3});
      // At most 400 marks are added to the first 400, so the cap is never reached.
      view.cap = 100000;
      const std::vector<std::int64_t> expected = InView(view);
      const ViewAnswer clustered = index.Query(view);
      // Single marks and cluster counts together must equal the scan's total, so a mark lost or
      // counted twice shows at any zoom.
      std::int64_t counted = std::int64_t(clustered.marks.size());
      for (const ViewCluster& c : clustered.clusters) counted += c.count;
      ASSERT_EQ(counted, std::int64_t(expected.size()))
          << "step " << step << ", zoom " << view.zoom;
      view.noClusterZoom = 0;
      ASSERT_EQ(Ids(index.Query(view)), expected) << "step " << step << ", zoom " << view.zoom;
    }
  }

  // The fixed seed repeats the engine's numbers on each run. Edits and views draw from the same
  // engine, so one more draw shifts all that follow.
  std::mt19937 random{5};
};

TEST_F(MarkIndexAgreementTest, ManyChangesAgreeWithTheTable) {
  std::vector<MarkRow> rows;
  for (int id = 1; id <= 400; ++id) {
    rows.push_back({id, "m", 1 + id % 3, 0, std::nullopt, std::nullopt,
                    Points(Uniform(10, 12), Uniform(50, 51), id % 5 == 0)});
  }
  // The fixture's categories stop at 2, and these rows use 3 as well.
  cats.Open(CategoriesPacket({{1, "A"}, {2, "B"}, {3, "C"}}, 4));
  marks.Open(MarksPacket(rows, 401));
  MarkIndex index(marks);
  Check(index, 0);
  std::vector<Record> deleted;
  for (int step = 1; step <= 400; ++step) {
    const std::vector<std::int64_t> current = Current();
    // Never empty: each step deletes at most one of the 400 marks, so at least one is left at the
    // last step.
    const std::int64_t id = current[random() % current.size()];
    const DataTable::Bookmark b = index.BookmarkOf(id);
    const TArrayExtended points = DecodeMarkPoints(marks.RecordAt(b).Raw(marks.Field("lonlatarr")));
    switch (random() % 5) {
      case 0:  // a little way, most often within its page
      case 1:  // anywhere
        marks.EditBookmark(b);
        // Both cases come here, and this draw decides: a shift of at most 0.0001 degrees in
        // longitude, or a new place and category. A path stays a path.
        if (random() % 2 == 0) {
          SetPoints(Points(points[0].Lon + Uniform(-1e-4, 1e-4), points[0].Lat, points.size() > 1));
        } else {
          SetPoints(Points(Uniform(10, 12), Uniform(50, 51), points.size() > 1));
          marks.SetInteger(marks.Field("categoryid"), 1 + std::int64_t(random() % 3));
        }
        marks.Post();
        break;
      case 2:
        deleted.push_back(marks.RecordAt(b).OwnedCopy());
        marks.DeleteBookmark(b);
        break;
      case 3:
        if (!deleted.empty()) {
          // The latest deletion comes back first and leaves the list, so no record is restored
          // twice.
          marks.Restore(deleted.back());
          deleted.pop_back();
        }
        break;
      default:
        marks.Insert();
        marks.SetInteger(marks.Field("categoryid"), 1);
        SetPoints(Points(Uniform(10, 12), Uniform(50, 51), step % 3 == 0));
        marks.Post();
        break;
    }
    if (step % 50 == 0) Check(index, step);
  }
}

// Does without the fixture, whose constructor would open the tables too early.
TEST(MarkIndexOfAClosedTable, IndexesTheTableOnceOpened) {
  DataTable cats("CDCats"), marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  MarkIndex index(marks);
  EXPECT_EQ(index.Size(), 0u);
  cats.Open(CategoriesPacket({{1, "Roads"}}, 2));
  marks.Open(MarksPacket(SampleMarks(), 8));
  index.Refresh();
  EXPECT_EQ(index.Size(), 6u);
  // In a freshly opened table the bookmark is the row number, so the seventh row gives 7 even
  // without points.
  EXPECT_EQ(index.BookmarkOf(7), 7u);
}

}  // namespace
}  // namespace waybook::test
