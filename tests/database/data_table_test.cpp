// Orders, the marks of the current category, the cursor and editing.
#include <gtest/gtest.h>

#include <limits>

#include "database/datapacket/error.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "database/table/name_collation.h"
#include "database/table/two_halves.h"
#include "table_builders.h"

namespace waybook {
namespace {

using test::CategoriesPacket;
using test::MarksPacket;

// Reads records by their presented position, so order and filtering can be checked without moving
// the cursor.
std::vector<std::string> Column(DataTable& t, const char* field) {
  std::vector<std::string> values;
  const std::size_t f = t.Field(field);
  for (int i = 0; i < t.RecordCount(); ++i)
    values.push_back(t.DisplayText(t.PresentedRecord(i), f));
  return values;
}

// Two linked tables: marks shows only the records of the category on which the cursor of cats
// stands. The mark rows are id, name, category and scale. "zeta" is stored before "Alpha" so that
// storage order cannot pass for name order, and category 99 does not exist. The numbers 7 and 15
// are the next free ids.
class MarksDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    // "\xE0" is Cyrillic a, "\xC1" Cyrillic BE.
    cats.Open(
        CategoriesPacket({{1, "b"}, {2, "A"}, {3, "\xE0"}, {4, "\xC1"}, {5, "a"}, {6, "b"}}, 7));
    marks.Open(MarksPacket({{10, "zeta", 2, 5},
                            {11, "Alpha", 2, 5},
                            {12, "beta", 2, 1},
                            {13, "orphan", 99, 0},
                            {14, "other", 1, 0}},
                           15));
  }
  // Declared before marks, so it is destroyed after the table that is tied to it.
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
};

// "A" (2) comes before "a" (5) since only case differs; the two "b" go by id, 1 then 6; the
// Cyrillic names follow the Latin ones.
TEST_F(MarksDatabase, CategoriesAreOrderedByNameThenId) {
  EXPECT_EQ(Column(cats, "id"), (std::vector<std::string>{"2", "5", "1", "6", "3", "4"}));
}

// Names that share more than the sort keys hold (16 bytes) are still in
// name order, letter case second, equal names by id.
TEST(IndexOrder, NamesWithALongCommonBeginningAreOrderedByTheWholeName) {
  // 19 bytes, so the first 16 alone cannot decide between most of the names below.
  const std::string common = "\xC7\xE8\xEC\xED\xE8\xEA \xEE\xF2 \xC3\xEE\xF0\xEE\xEA \xE4\xEE ";
  ASSERT_GT(common.size(), 16u);
  DataTable cats("CDCats");
  ConfigureCategoriesTable(cats);
  cats.Open(CategoriesPacket({{1, common + "b"},
                              {2, common + "B"},
                              {3, common},
                              {4, common + "a2"},
                              {5, common + "A"},
                              {6, common + "b"},
                              {7, common.substr(0, 16) + "a"},
                              {8, common + "\xE0"}},
                             9));
  // Id 7 leaves the common beginning after 16 bytes with a Latin "a", which sorts before the
  // Cyrillic letter there. Id 3 is the bare beginning and precedes its extensions. "A" is shorter
  // than "a2"; "B" precedes "b" by case, and the equal names 1 and 6 go by id.
  EXPECT_EQ(Column(cats, "id"), (std::vector<std::string>{"7", "3", "5", "4", "2", "1", "6", "8"}));
}

// The index sorts on keys packed from the leading fields; whatever the
// values (nulls, the extremes of 64 bits, names alike far into them), the
// order must be the fields' own: nulls first, numbers by value, names by
// their collation, then storage order.
TEST(IndexOrder, PackedKeysGiveTheOrderOfTheFieldsThemselves) {
  // The neighbours -1, 0 and 1 check the change of sign, the two limits the full 64-bit range.
  const std::int64_t extremes[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 1, 7,
                                   std::numeric_limits<std::int64_t>::max()};
  // 45 equal bytes, so names built on it differ only far behind their start.
  const std::string longer(45, 'q');
  const std::string names[] = {longer + "x",
                               longer + "X",
                               longer,
                               longer + "\xE0",
                               "",
                               "a",
                               "A",
                               "\xE0",
                               "\xC1",
                               "same beginning, then x",
                               "same beginning, then X",
                               "same beginning, then",
                               "b",
                               "\xD2\xEE\xF7\xEA\xE0 2",
                               "\xD2\xEE\xF7\xEA\xE0 10",
                               "\xD2\xEE\xF7\xEA\xE0 02",
                               longer + "9",
                               longer + "10",
                               longer + "010x",
                               "\xB8\xEB\xEA\xE0",
                               "\xE5\xEB\xEA\xE0",
                               "\xA8\xEB\xEA\xE0",
                               "a0",
                               "a00",
                               "a0b"};
  // The indexes put the name last, first, in the middle or nowhere, so the packed keys are cut at
  // different places. The wide cases draw numbers from the extremes; the narrow ones use -2 to 2,
  // which gives many ties for later fields and storage order to settle.
  const struct {
    const char* index;
    bool wideRange;
  } cases[] = {
      {"a;b;name;c", false}, {"a;b;name;c", true}, {"name;a", false},
      {"c;a", true},         {"a;b;c", false},     {"a;b;c;name", true},
  };
  // A table large enough to be ordered by two threads as well.
  for (const int rows : {3000, int(kTwoHalvesFrom) + 4321})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.index) + (c.wideRange ? " wide " : " narrow ") +
                   std::to_string(rows));
      Datapacket packet;
      // The positions matter below: the name is field 2 and "c" is field 3, although the indexes
      // list them in other orders.
      packet.fields = {MakeFieldDef("a", "i8"), MakeFieldDef("b", "i2"),
                       MakeFieldDef("name", "string", 64), MakeFieldDef("c", "i8")};
      for (auto& f : packet.fields) InterpretFieldDef(f);
      RecordBuilder builder(4);
      unsigned seed = 12345;
      // A linear congruential generator with a fixed seed, so a failure repeats with the same
      // rows. Unsigned overflow wraps by definition, and the lowest 8 bits are dropped because
      // they repeat after short periods.
      const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
      for (int i = 0; i < rows; ++i) {
        builder.Reset();
        for (std::size_t f : {0u, 1u, 3u}) {
          const unsigned r = next();
          if (r % 7 == 0) continue;  // null
          // For r = 8 the wide case stores extremes[2], which is 0, and the narrow case 8 % 5 - 2
          // = 1.
          builder.SetInt(f, c.wideRange ? extremes[r % 6] : std::int64_t(r % 5) - 2);
        }
        // Multiples of 14 leave the name null, so nulls also occur in the text field.
        if (const unsigned r = next(); r % 14 != 0) builder.SetRaw(2, names[r % std::size(names)]);
        packet.rows.push_back({builder.Build(), 0});
      }
      DataTable table("T");
      table.SetIndexFieldNames(c.index);
      table.Open(packet);

      std::vector<std::size_t> fields;
      // Splits the index at semicolons: "name;a" gives the fields 2 and 0. For the last name find
      // returns npos, substr takes the rest, and the empty view ends the loop.
      for (std::string_view names = c.index; !names.empty();) {
        const std::size_t semi = names.find(';');
        fields.push_back(table.Field(names.substr(0, semi)));
        names = semi == std::string_view::npos ? "" : names.substr(semi + 1);
      }
      // The reference order, taken from whole values without any packed key. A null precedes a
      // value; two nulls are equal and leave the decision to the next field.
      const auto compare = [&](const Record& x, const Record& y) {
        for (std::size_t f : fields) {
          if (x.IsNull(f) || y.IsNull(f)) {
            if (x.IsNull(f) != y.IsNull(f)) return x.IsNull(f) ? -1 : 1;
            continue;
          }
          // Numbers are compared, not subtracted: the difference of the 64-bit limits would
          // overflow.
          const int r = f == 2 ? CompareNames(x.Raw(f), y.Raw(f))
                               : (x.Int(f) < y.Int(f)   ? -1
                                  : x.Int(f) > y.Int(f) ? 1
                                                        : 0);
          if (r != 0) return r;
        }
        return 0;
      };
      ASSERT_EQ(table.RecordCount(), rows);
      for (int i = 1; i < table.RecordCount(); ++i) {
        const int r = compare(table.PresentedRecord(i - 1), table.PresentedRecord(i));
        // Checking neighbours is enough, as the order is transitive. Where all index fields are
        // equal, the bookmarks must rise, which stands for storage order.
        ASSERT_TRUE(r < 0 ||
                    (r == 0 && table.PresentedBookmark(i - 1) < table.PresentedBookmark(i)))
            << "records " << i - 1 << " and " << i << " are out of order";
      }
    }
}

// "beta" has scale 1 and comes first; "Alpha" and "zeta" share scale 5 and go by name. Moving the
// cursor of cats alone changes what marks presents.
TEST_F(MarksDatabase, MarksOfTheCurrentCategoryByScaleThenName) {
  // The cursor stands on the first category ("A", id 2).
  EXPECT_EQ(Column(marks, "name"), (std::vector<std::string>{"beta", "Alpha", "zeta"}));
  cats.Next();  // "a", id 5: no marks
  EXPECT_EQ(marks.RecordCount(), 0);
  EXPECT_TRUE(marks.Eof());
  cats.Next();  // "b", id 1
  EXPECT_EQ(Column(marks, "name"), (std::vector<std::string>{"other"}));
  // The mark of a category that does not exist is kept but never shown.
  EXPECT_NE(marks.XmlText(XmlWriteMode::Merged).find("orphan"), std::string::npos);
}

// The usual nested walk. First is called anew for each category because the set of marks changes
// with it; a category without marks is at its end at once, so the inner loop is skipped. The
// orphan is not met.
TEST_F(MarksDatabase, WalkingWithFirstNextEof) {
  std::vector<std::string> seen;
  for (cats.First(); !cats.Eof(); cats.Next()) {
    for (marks.First(); !marks.Eof(); marks.Next()) {
      seen.push_back(marks.AsString(marks.Field("name")));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"beta", "Alpha", "zeta", "other"}));
}

// The id comes from the packet's next value, 15, and the category from the current one, 2. Scale 3
// places the record between "beta" with 1 and "Alpha" with 5, which is RecNo 1, counted from 0.
TEST_F(MarksDatabase, InsertTakesTheCategoryAndTheNextId) {
  marks.Insert();
  marks.SetAsString(marks.Field("name"), "new");
  marks.SetAsString(marks.Field("scale1"), "3");
  marks.Post();
  EXPECT_EQ(marks.AsInteger(marks.Field("id")), 15);
  EXPECT_EQ(marks.AsInteger(marks.Field("categoryid")), 2);
  EXPECT_EQ(Column(marks, "name"), (std::vector<std::string>{"beta", "new", "Alpha", "zeta"}));
  EXPECT_EQ(marks.RecNo(), 1);  // the cursor follows the new record
  EXPECT_EQ(marks.ChangeCount(), 1);
}

// Presented order and storage order are checked apart: scale 9 moves "beta" to the end of the
// view, while its place in the merged packet stays between "zeta" and "orphan".
TEST_F(MarksDatabase, EditReordersAndMergeKeepsTheStoragePlace) {
  marks.First();  // beta
  marks.Edit();
  marks.SetAsString(marks.Field("scale1"), "9");
  marks.Post();
  EXPECT_EQ(Column(marks, "name"), (std::vector<std::string>{"Alpha", "zeta", "beta"}));
  // The cursor stays on the edited record at its new position, so First is needed to reach
  // "Alpha".
  EXPECT_EQ(marks.AsString(marks.Field("name")), "beta");
  marks.First();
  marks.Delete();  // Alpha
  // One edit and one deletion; the insert below comes after this count.
  EXPECT_EQ(marks.ChangeCount(), 2);
  marks.Insert();
  marks.SetAsString(marks.Field("name"), "added");
  marks.Post();
  marks.MergeChangeLog();
  EXPECT_EQ(marks.ChangeCount(), 0);
  // Edited "beta" stays where it was stored; "Alpha" is gone; "added" follows.
  std::vector<std::string> stored;
  // Reads the rows of the packet itself, so marks of other categories and the orphan appear too.
  // Field 1 is the name.
  const auto& p = marks.Packet();
  for (const auto& row : p.rows) stored.emplace_back(row.record.Raw(1));
  EXPECT_EQ(stored, (std::vector<std::string>{"zeta", "beta", "orphan", "other", "added"}));
  // "added" was given no scale, and a null scale sorts before 5 and 9.
  EXPECT_EQ(Column(marks, "name"), (std::vector<std::string>{"added", "zeta", "beta"}));
}

// Setting a value marks the edit, but posting compares the outcome: the name is "beta" again, so
// nothing is logged.
TEST_F(MarksDatabase, PostingAnUnchangedRecordIsNoChange) {
  marks.First();
  marks.Edit();
  marks.SetAsString(marks.Field("name"), "beta");
  marks.Post();
  EXPECT_EQ(marks.ChangeCount(), 0);
}

// Leaving a new record posts it only when a value was set in it; a refused
// value sets none.
TEST_F(MarksDatabase, LeavingANewRecordWithoutValuesDropsIt) {
  marks.Insert();
  EXPECT_THROW(marks.SetAsString(marks.Field("scale1"), "many"), Error);
  EXPECT_FALSE(marks.Modified());
  marks.Next();
  EXPECT_EQ(marks.State(), TableState::Browse);
  EXPECT_EQ(marks.ChangeCount(), 0);
  EXPECT_EQ(Column(marks, "name"), (std::vector<std::string>{"beta", "Alpha", "zeta"}));

  // Empty text is accepted for a number, and setting it counts as a change. The record is
  // therefore posted on leaving, and the view grows from 3 records to 4.
  marks.Insert();
  marks.SetAsString(marks.Field("scale1"), "");
  EXPECT_TRUE(marks.Modified());
  marks.CheckBrowseMode();
  EXPECT_EQ(marks.ChangeCount(), 1);
  EXPECT_EQ(marks.RecordCount(), 4);
}

// Blanks at the end are part of the value. "picname" is 20 wide, so 30 letters are cut to 20
// without an error.
TEST_F(MarksDatabase, TextKeepsTrailingBlanksAndTheWidthLimit) {
  marks.First();
  marks.Edit();
  marks.SetAsString(marks.Field("name"), "spaced  ");
  marks.SetAsString(marks.Field("picname"), std::string(30, 'p'));
  marks.Post();
  EXPECT_EQ(marks.AsString(marks.Field("name")), "spaced  ");
  EXPECT_EQ(marks.AsString(marks.Field("picname")), std::string(20, 'p'));
}

// "12x" is not a number as a whole, and 40000 lies above 32767, the limit of a 2-byte integer. The
// message must name the field.
TEST_F(MarksDatabase, BadValuesAreRefusedWithTheFieldName) {
  marks.First();
  marks.Edit();
  EXPECT_THROW(marks.SetAsString(marks.Field("scale1"), "12x"), Error);
  cats.Edit();
  try {
    cats.SetAsString(cats.Field("AfterScale"), "40000");
    // Reached only if no error was thrown; it fails the test, which would otherwise pass silently.
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("AfterScale"), std::string::npos);
  }
  cats.Cancel();
}

// The calls nest: after two DisableControls the first EnableControls still reports nothing. The
// second reports a single event for the three moves, including that of cats, which changes the
// marks shown.
TEST_F(MarksDatabase, DisplayIsSuspendedUntilTheLastResume) {
  int events = 0;
  auto handle = marks.Subscribe([&](TableEvent) { ++events; });
  marks.DisableControls();
  marks.DisableControls();
  marks.Next();
  marks.Next();
  cats.Next();
  marks.EnableControls();
  EXPECT_EQ(events, 0);
  marks.EnableControls();
  EXPECT_EQ(events, 1);
  // Ends the subscription, so the move that follows must leave the count at 1.
  handle.Reset();
  marks.Next();
  EXPECT_EQ(events, 1);
}

// Asking for the text posts the open edit first: the new name is in the result, the table is back
// in Browse and one change is logged.
TEST_F(MarksDatabase, DataAsTextPostsAnEditInProgress) {
  marks.First();
  marks.Edit();
  marks.SetAsString(marks.Field("name"), "posted");
  const std::string text = marks.DataAsText();
  EXPECT_EQ(marks.State(), TableState::Browse);
  EXPECT_NE(text.find("posted"), std::string::npos);
  EXPECT_EQ(marks.ChangeCount(), 1);
}

// Without a stored value the next id is one above the highest: 9 gives 10 to the new record and 11
// to the written text. A table without records starts at 1.
TEST(AutoIncrement, MissingValueContinuesAfterTheHighestId) {
  DataTable cats("CDCats");
  ConfigureCategoriesTable(cats);
  Datapacket p = CategoriesPacket({{4, "x"}, {9, "y"}}, 0);
  // Removes the value altogether; a packet with 0 would be another case than one without the
  // value.
  p.autoIncValue.reset();
  cats.Open(std::move(p));
  cats.Insert();
  cats.SetAsString(cats.Field("name"), "z");
  cats.Post();
  EXPECT_EQ(cats.AsInteger(cats.Field("id")), 10);
  EXPECT_NE(cats.XmlText(XmlWriteMode::Merged).find("AUTOINCVALUE=\"11\""), std::string::npos);

  DataTable empty("CDCats");
  ConfigureCategoriesTable(empty);
  Datapacket none = CategoriesPacket({}, 0);
  none.autoIncValue.reset();
  empty.Open(std::move(none));
  EXPECT_NE(empty.XmlText(XmlWriteMode::Merged).find("AUTOINCVALUE=\"1\""), std::string::npos);
}

}  // namespace
}  // namespace waybook
