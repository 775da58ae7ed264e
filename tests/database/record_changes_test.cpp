// Records changed whatever is presented, the changes an edit history sees,
// and batches that bring the order up to date once.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/datapacket/error.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "table_builders.h"

namespace waybook {
namespace {

using test::CategoriesPacket;
using test::MarksPacket;

// Gives each test two categories with two marks apiece and collects every reported change in
// order. "Roads" is current at the start, so marks 12 and 13 exist but are not presented.
class RecordChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.Open(CategoriesPacket({{1, "Roads"}, {2, "Wells"}}, 3));
    marks.Open(
        MarksPacket({{10, "Ford", 1}, {11, "Bridge", 1}, {12, "Spring", 2}, {13, "Pit", 2}}, 14));
    observed = marks.SubscribeChanges([this](const RecordChange& c) { changes.push_back(c); });
  }
  // Searches all rows of the packet, not the presented ones, so it finds marks of any category and
  // works inside a batch. Bookmarks count from 1. Rows no longer current are passed over; a
  // deleted mark gives kNoBookmark.
  DataTable::Bookmark Mark(std::int64_t id) const {
    const std::size_t f = marks.Field("id");
    for (std::uint32_t b = 1; b <= marks.Packet().rows.size(); ++b) {
      if (marks.IsCurrent(b) && marks.RecordAt(b).Int(f) == id) return b;
    }
    return DataTable::kNoBookmark;
  }
  // Lists the current category's marks in index order and leaves the cursor at the end.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (marks.First(); !marks.Eof(); marks.Next())
      names.push_back(marks.AsString(marks.Field("name")));
    return names;
  }
  void Rename(std::int64_t id, const char* name) {
    marks.EditBookmark(Mark(id));
    marks.SetAsString(marks.Field("name"), name);
    marks.Post();
  }

  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
  std::vector<RecordChange> changes;
  // Declared last and so destroyed first: the subscription ends while the list it fills and the
  // table still exist.
  ChangeObserverHandle observed;
};

TEST_F(RecordChangesTest, EditsOfRecordsNotPresentedAreSeenWithTheirValues) {
  ASSERT_EQ(Names(), (std::vector<std::string>{"Bridge", "Ford"}));  // category "Roads"
  Rename(12, "Spring (dry)");
  marks.DeleteBookmark(Mark(13));
  // The deletion's "before" record carries all of Pit's values, its id 13 included, which is why
  // Mark(13) finds the restored row below.
  const DataTable::Bookmark restored = marks.Restore(changes.back().before);

  const std::size_t name = marks.Field("name");
  // An assertion, because the lines below index three entries.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].kind, RecordChange::Kind::Modify);
  EXPECT_EQ(changes[0].before.Raw(name), "Spring");
  EXPECT_EQ(changes[0].after.Raw(name), "Spring (dry)");
  EXPECT_EQ(changes[0].row, Mark(12));
  EXPECT_EQ(changes[1].kind, RecordChange::Kind::Delete);
  EXPECT_EQ(changes[1].before.Raw(name), "Pit");
  EXPECT_EQ(changes[2].kind, RecordChange::Kind::Insert);
  EXPECT_EQ(changes[2].row, restored);
  EXPECT_EQ(Mark(13), restored) << "the restored record keeps its id";
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bridge", "Ford"}));
  cats.Last();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Pit", "Spring (dry)"}));
  // Deleting and restoring do not cancel out; with the rename they count as three.
  EXPECT_EQ(marks.ChangeCount(), 3);
}

TEST_F(RecordChangesTest, ABatchOrdersOnceAsSingleChangesWould) {
  {
    // The order is brought up to date when the batch goes out of scope, so the names are read only
    // after the closing brace.
    EditBatch batch(marks);
    Rename(10, "Zebra crossing");
    Rename(10, "Abbey ford");  // changed twice within the batch
    marks.DeleteBookmark(Mark(11));
    marks.EditBookmark(Mark(12));
    marks.SetInteger(marks.Field("categoryid"), 1);
    marks.Post();
    // No category is set here, yet the new mark is expected under "Roads", the current one.
    marks.Insert();
    marks.SetAsString(marks.Field("name"), "Culvert");
    marks.Post();
  }
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Culvert", "Abbey ford", "Spring"}));  // no scale first
  cats.Last();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Pit"}));
  // Observers are not batched: two renames, a deletion, a category move and an insertion are each
  // reported.
  EXPECT_EQ(changes.size(), 5u);
  // The mark is already gone, so Mark returns kNoBookmark, which must be refused.
  EXPECT_THROW(marks.DeleteBookmark(Mark(11)), Error);
}

TEST_F(RecordChangesTest, EveryObserverSeesEachChangeWhileItsHandleLives) {
  int second = 0;
  ChangeObserverHandle quitting;
  // This observer drops its own handle while being notified. The one subscribed after it must
  // still get that same change.
  quitting = marks.SubscribeChanges([&](const RecordChange&) { quitting.Reset(); });
  ChangeObserverHandle counting = marks.SubscribeChanges([&](const RecordChange&) { ++second; });
  Rename(10, "Ford (old)");
  Rename(11, "Bridge (old)");
  counting.Reset();
  Rename(12, "Spring (old)");
  EXPECT_EQ(changes.size(), 3u);
  // Two, because the handle was reset before the third rename.
  EXPECT_EQ(second, 2);
}

// What changes records without a report of each one moves the generation;
// posts, deletes and restores do not.
TEST_F(RecordChangesTest, TheDataGenerationMovesWhenTheTableIsGivenNewData) {
  struct Case {
    const char* what;
    std::function<void(DataTable&)> action;
    bool moves;
  };
  // The cases share one table, so their order matters: the post and the deletion give the first
  // merge something to fold in, and the second merge finds the log empty and must leave the
  // generation alone.
  const std::vector<Case> cases = {
      {"post", [this](DataTable&) { Rename(10, "Ford (old)"); }, false},
      {"delete", [this](DataTable& t) { t.DeleteBookmark(Mark(11)); }, false},
      {"merge", [](DataTable& t) { t.MergeChangeLog(); }, true},
      {"merge of nothing", [](DataTable& t) { t.MergeChangeLog(); }, false},
      {"renumber", [](DataTable& t) { t.RenumberRows(t.Field("scale1")); }, true},
      {"text", [](DataTable& t) { t.SetDataFromText(t.DataAsText()); }, true},
      {"open",
       [](DataTable& t) {
         t.Open(MarksPacket({{10, "Ford", 1}}, 11));
       },
       true},
      {"close", [](DataTable& t) { t.Close(); }, true},
  };
  for (const Case& c : cases) {
    // Read anew for each case, so moves made by earlier cases don't count.
    const std::uint64_t before = marks.DataGeneration();
    c.action(marks);
    EXPECT_EQ(marks.DataGeneration() != before, c.moves) << c.what;
  }
}

}  // namespace
}  // namespace waybook
