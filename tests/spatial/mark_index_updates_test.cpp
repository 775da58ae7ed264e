// The index follows every change of the table: posts, deletes, restores
// and batches one by one, new data (an open, a merge) by building anew.
#include "database/project/mark_geometry.h"
#include "spatial_fixture.h"

namespace waybook::test {
namespace {

class MarkIndexUpdatesTest : public SpatialTest {
 protected:
  // The ids given singly at zoom 12 in a view about the point.
  std::vector<std::int64_t> Near(double lon, double lat) {
    ViewRequest request = View(lon - 0.2, lat - 0.1, lon + 0.2, lat + 0.1, 12);
    return Ids(index.Query(request));
  }
  void Move(std::int64_t id, double lon, double lat) {
    marks.EditBookmark(index.BookmarkOf(id));
    marks.SetBytes(marks.Field("lonlatarr"), PointRecord(lon, lat));
    marks.SetFloat(marks.Field("lonL"), lon);
    marks.SetFloat(marks.Field("LonR"), lon);
    marks.SetFloat(marks.Field("latT"), lat);
    marks.SetFloat(marks.Field("LatB"), lat);
    marks.Post();
  }
  std::int64_t Add(const char* name, double lon, double lat) {
    marks.Insert();
    marks.SetAsString(marks.Field("name"), name);
    marks.SetInteger(marks.Field("categoryid"), 1);
    marks.SetBytes(marks.Field("lonlatarr"), PointRecord(lon, lat));
    marks.Post();
    return marks.AsInteger(marks.Field("id"));
  }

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
  EXPECT_EQ(Near(10.0, 10.0), (std::vector<std::int64_t>{1, added}));
  EXPECT_EQ(Near(37.45, 55.78), (std::vector<std::int64_t>{2, 5}));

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
  EXPECT_EQ(index.Size(), 6u);
}

TEST_F(MarkIndexUpdatesTest, ABatchOfChangesIsFollowed) {
  {
    EditBatch batch(marks);
    Move(1, 20.0, 20.0);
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
  for (const std::int64_t id : {1, 3, 4, 5, 6, 7}) {
    EXPECT_EQ(index.BookmarkOf(id), Stored(id)) << id;
  }
  EXPECT_EQ(Near(20.0, 20.0), (std::vector<std::int64_t>{1}));
  Move(1, 21.0, 21.0);  // followed again after the rebuild
  EXPECT_EQ(Near(21.0, 21.0), (std::vector<std::int64_t>{1}));

  marks.Open(
      MarksPacket({{40, "Cape", 1, 0, std::nullopt, std::nullopt, PointRecord(21.0, 21.0)}}, 41));
  EXPECT_EQ(Near(21.0, 21.0), (std::vector<std::int64_t>{40}));
  EXPECT_EQ(index.Size(), 1u);
  EXPECT_EQ(index.BookmarkOf(1), DataTable::kNoBookmark);
  marks.Close();
  EXPECT_EQ(Near(21.0, 21.0), std::vector<std::int64_t>{});
}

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
  EXPECT_EQ(index.BookmarkOf(7), 7u);
}

}  // namespace
}  // namespace waybook::test
