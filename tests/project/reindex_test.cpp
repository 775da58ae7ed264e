// Renumbering the marks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/datapacket/error.h"
#include "database/project/marks_tables.h"
#include "database/project/reindex.h"
#include "database/table/data_table.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::MarkRow;

// The two linked tables of a window, opened from XML text.
struct Tables {
  // Declared before the marks, so it is destroyed after the table that is linked to it.
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};

  Tables(const std::vector<project_test::CatRow>& catRows, const std::vector<MarkRow>& markRows,
         std::int64_t autoInc) {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.SetDataFromText(project_test::CategoriesXml(catRows, 10));
    marks.SetDataFromText(project_test::MarksXml(markRows, autoInc));
  }
};

// The first category is current after opening, so tests that present other marks move this cursor
// first.
const std::vector<project_test::CatRow> kCategories = {{1, "A"}, {2, "B"}, {3, "C"}};

// The ids of every stored row, older versions included; -1 for none.
std::vector<std::int64_t> storedIds(const DataTable& marks) {
  std::vector<std::int64_t> ids;
  for (const auto& row : marks.Packet().rows) {
    // Field 0 is the id, read from the packet itself, so neither the current category nor the sort
    // order hides or moves a row.
    ids.push_back(row.record.IsNull(0) ? -1 : row.record.Int(0));
  }
  return ids;
}

// Finds a mark only among those of the current category and leaves the cursor on it. A miss is
// recorded as a failure but returns only from this helper, so the calling test runs on.
void gotoMark(DataTable& marks, const std::string& name) {
  const std::size_t field = marks.Field("name");
  for (marks.First(); !marks.Eof(); marks.Next()) {
    if (marks.AsString(field) == name) return;
  }
  FAIL() << name << " is not presented";
}

// Sets no id itself, so the value returned is the one the table assigned from its counter.
std::int64_t insertMark(DataTable& marks) {
  marks.Insert();
  marks.SetAsString(marks.Field("name"), "new");
  marks.Post();
  return marks.AsInteger(marks.Field("id"));
}

// The expected ids stand in stored row order, and their count is also the expected counter
// afterwards.
struct NumberingCase {
  const char* name;
  std::vector<MarkRow> rows;
  std::vector<std::int64_t> ids;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

class ReindexNumberingTest : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(ReindexNumberingTest, NumbersStoredRowsFromZeroAndContinuesAfterThem) {
  const NumberingCase& c = GetParam();
  // The counter starts at 40, far from any expected result, so one left as it was would show. With
  // three rows the ids become 0, 1, 2 and the counter 3.
  Tables t(kCategories, c.rows, 40);

  ReindexMarks(t.marks);

  EXPECT_EQ(storedIds(t.marks), c.ids);
  EXPECT_EQ(t.marks.Packet().autoIncValue, std::int64_t(c.ids.size()));
  // Renumbering rewrites the stored rows without logging a change of its own.
  EXPECT_EQ(t.marks.ChangeCount(), 0);
  // This comes last because it adds a row; the new mark must take the first number after the
  // stored ones, or 0 in an empty table.
  EXPECT_EQ(insertMark(t.marks), std::int64_t(c.ids.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReindexNumberingTest,
    ::testing::Values(
        NumberingCase{"GapsInRowOrder", {{5, "a", 1}, {9, "b", 1}, {12, "c", 1}}, {0, 1, 2}},
        NumberingCase{"NoMarks", {}, {}},
        // The grid shows category 1 first and sorts by scale; the numbers follow the rows.
        NumberingCase{"AcrossCategoriesInStorageOrder",
                      {{20, "z", 2, 50}, {3, "y", 1, 10}, {7, "x", 2, 1}, {1, "w", 3, 0}},
                      {0, 1, 2, 3}},
        NumberingCase{"RowWithoutId", {{8, "a", 1}, {std::nullopt, "b", 1}}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every byte a text can hold in the code page, control characters, XML
// specials and the references the writer uses among them.
std::string allTextBytes() {
  std::string text;
  // Starts at 1 because XML cannot hold a NUL. The counter is an int, since a char could not reach
  // 256 to end the loop.
  for (int b = 1; b < 256; ++b) text += char(b);
  // These characters look like references but are plain text, and must come back as typed rather
  // than decoded.
  return text + "&#013;&amp;\r\n";
}

TEST(ReindexTest, GivesBackEveryValueByteForByte) {
  std::string nanPoints = project_test::PointRecord(1.5, -2.25);
  // The added 10 and 14 bytes make one more record of 24, the length PointRecord gives. The
  // lengths are explicit because a plain literal would end at a NUL.
  nanPoints += std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10) + std::string(14, '\0');
  // The second row has no picture name and the third has empty strings, so a null turned into an
  // empty value, or the reverse, would show.
  const std::vector<MarkRow> rows = {
      {17, "\xCC\xEE\xF1\xEA\xE2\xE0 \xB8\xA8 \x80\x98\xFF", 2, -5, allTextBytes(), "\xE4.png",
       nanPoints},
      {4, "  trailing blanks  ", 1, 3, std::string("\t\\\"'<>"), std::nullopt},
      {9, "", 3, 0, std::string(), std::string()},
  };
  Tables t(kCategories, rows, 18);

  ReindexMarks(t.marks);

  std::vector<MarkRow> renumbered = rows;
  for (std::size_t i = 0; i < renumbered.size(); ++i) renumbered[i].id = std::int64_t(i);
  // The same rows with only their ids replaced go through the same writer, so comparing the whole
  // text covers every field and the new counter, 3.
  EXPECT_EQ(t.marks.DataAsText(), project_test::MarksXml(renumbered, 3));
}

TEST(ReindexTest, TwiceGivesWhatOnceGives) {
  Tables t(kCategories, {{30, "a", 2}, {4, "b", 1}, {11, "c", 2}}, 31);
  ReindexMarks(t.marks);
  const std::string once = t.marks.DataAsText();
  // The ids are already 0, 1, 2 and the counter 3, so the second run has nothing left to alter.
  ReindexMarks(t.marks);
  EXPECT_EQ(t.marks.DataAsText(), once);
}

TEST(ReindexTest, PendingChangesStayPendingAndEveryVersionIsNumbered) {
  // The rows read take positions 0 to 3. The edit of Bridge then adds a version at 4, Weir is
  // inserted at 5, and the edit of Ford adds one at 6.
  Tables t(kCategories, {{5, "Bridge", 1}, {9, "Chapel", 2}, {12, "Ford", 1}, {14, "Gate", 1}}, 15);
  DataTable& marks = t.marks;
  const std::size_t name = marks.Field("name");
  const std::size_t descr = marks.Field("descr");
  t.cats.First();  // category 1: Bridge, Ford, Gate
  gotoMark(marks, "Bridge");
  marks.Edit();
  marks.SetAsString(descr, "edited");
  marks.Post();
  gotoMark(marks, "Gate");
  // A delete counts as a change but adds no row, so Gate keeps its place at 3 until the log is
  // merged.
  marks.Delete();
  marks.Insert();
  marks.SetAsString(name, "Weir");
  marks.Post();
  gotoMark(marks, "Ford");
  marks.Edit();
  marks.SetAsString(descr, "edited too");
  // Counted so far are the edit of Bridge, the delete of Gate and the insert of Weir.
  ASSERT_EQ(marks.ChangeCount(), 3);  // the edit of Ford is still in progress

  ReindexMarks(marks);

  // The open edit of Ford was posted by the renumbering, not cancelled, which is why the count
  // below rises from 3 to 4.
  EXPECT_EQ(marks.State(), TableState::Browse);
  EXPECT_EQ(marks.ChangeCount(), 4);
  const std::size_t rowCount = marks.Packet().rows.size();
  EXPECT_EQ(rowCount, 7u);  // 4 read, Bridge and Ford edited, Weir inserted
  std::vector<std::int64_t> expected(rowCount);
  for (std::size_t i = 0; i < rowCount; ++i) expected[i] = std::int64_t(i);
  EXPECT_EQ(storedIds(marks), expected);
  EXPECT_EQ(marks.Packet().autoIncValue, std::int64_t(rowCount));
  // The current versions carry their own numbers, with gaps where older ones stand.
  marks.MergeChangeLog();
  std::vector<std::pair<std::string, std::int64_t>> current;
  for (const auto& row : marks.Packet().rows) {
    current.emplace_back(std::string(row.record.Raw(name)), row.record.Int(0));
  }
  // Merging drops Gate and the older versions, and each edited mark takes its original's place in
  // the order. Bridge therefore comes first with number 4, and Ford comes before Weir although 6
  // is above 5.
  EXPECT_EQ(current, (std::vector<std::pair<std::string, std::int64_t>>{
                         {"Bridge", 4}, {"Chapel", 1}, {"Ford", 6}, {"Weir", 5}}));
}

TEST(ReindexTest, PresentsTheCurrentCategoryFromItsFirstMark) {
  Tables t(kCategories, {{5, "b", 2, 20}, {9, "a", 1}, {12, "c", 2, 10}, {13, "d", 2, 30}}, 14);
  t.cats.Next();  // category 2
  // Puts the cursor on "d", the last by scale, so that a return to the first mark can be seen.
  t.marks.Last();

  ReindexMarks(t.marks);

  EXPECT_EQ(t.cats.AsInteger(0), 2);
  EXPECT_EQ(t.marks.RecordCount(), 3);
  EXPECT_EQ(t.marks.RecNo(), 0);
  // Category 2 sorts by scale as c (10), b (20), d (30). The mark "c" was stored third, hence its
  // new id 2.
  EXPECT_EQ(t.marks.AsString(t.marks.Field("name")), "c");
  EXPECT_EQ(t.marks.AsInteger(0), 2);
}

TEST(ReindexTest, SuspendsTheDisplayAndRefreshesItOnceWhenDone) {
  Tables t(kCategories, {{5, "a", 1}, {9, "b", 1}}, 10);
  std::vector<TableEvent> events;
  bool suspendedWhenCalled = false;
  const ListenerHandle handle = t.marks.Subscribe([&](TableEvent e) {
    events.push_back(e);
    // The flag stays set once any call finds the display suspended, so it speaks for all events
    // and not just the last.
    suspendedWhenCalled = suspendedWhenCalled || t.marks.ControlsDisabled();
  });

  ReindexMarks(t.marks);
  EXPECT_EQ(events, std::vector<TableEvent>{TableEvent::DataSetChanged});
  EXPECT_FALSE(suspendedWhenCalled);
  EXPECT_FALSE(t.marks.ControlsDisabled());

  // Inside a suspension of the caller's, the refresh waits for its end.
  events.clear();
  // Suspensions nest: the one made inside ReindexMarks ends without ending this one, and a single
  // event follows when the caller enables the controls.
  t.marks.DisableControls();
  ReindexMarks(t.marks);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(t.marks.ControlsDisabled());
  t.marks.EnableControls();
  EXPECT_EQ(events, std::vector<TableEvent>{TableEvent::DataSetChanged});
}

TEST(ReindexTest, AValueWithANulCharacterIsKeptByteForByte) {
  // The length 3 is given because the literal would otherwise stop at the NUL. The ids are
  // integers here, so renumbering does not take the value through an XML document.
  Tables t(kCategories, {{5, "a", 1, 0, std::string("x\0y", 3)}, {9, "b", 1}}, 10);

  ReindexMarks(t.marks);

  EXPECT_EQ(storedIds(t.marks), (std::vector<std::int64_t>{0, 1}));
  gotoMark(t.marks, "a");
  EXPECT_EQ(t.marks.AsString(t.marks.Field("descr")), std::string("x\0y", 3));
}

TEST(ReindexTest, ATextTheDocumentRefusesLeavesTheTableAsItWas) {
  // Ids that are not integers are renumbered through the table's text; XML
  // has no NUL character, so a value holding one cannot pass the document.
  DataTable marks("CDMarks");
  // The id field is a string, which selects the way through the text; the NUL is put in afterwards
  // by an edit.
  marks.SetDataFromText(
      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id\" fieldtype=\"string\" WIDTH=\"10\"/>"
      "<FIELD attrname=\"descr\" fieldtype=\"string\" WIDTH=\"20\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW id=\"a\" descr=\"d\"/></ROWDATA></DATAPACKET>");
  marks.Edit();
  marks.SetAsString(1, std::string("x\0y", 3));
  marks.Post();
  // Taken after the post, so the comparison at the end covers the pending edit as well as the row.
  const std::string before = marks.DataAsText();

  try {
    ReindexMarks(marks);
    FAIL() << "the document took a NUL character";
  } catch (const Error& e) {
    // Only the start is compared: the table's name and the failed operation. What follows is the
    // detail of the refusal.
    EXPECT_TRUE(std::string(e.what()).starts_with("CDMarks: Cannot renumber the marks: "))
        << e.what();
  }
  EXPECT_TRUE(marks.Active());
  // The suspension has to be lifted on the failing path too, or the display would stay frozen
  // after the error.
  EXPECT_FALSE(marks.ControlsDisabled());
  EXPECT_EQ(marks.DataAsText(), before);
}

TEST(ReindexTest, AClosedTableIsLeftAlone) {
  DataTable cats("CDCats");
  DataTable marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  int events = 0;
  // Subscribed before the call, so even a needless refresh of the closed table would be counted.
  const ListenerHandle handle = marks.Subscribe([&](TableEvent) { ++events; });

  EXPECT_NO_THROW(ReindexMarks(marks));

  EXPECT_FALSE(marks.Active());
  EXPECT_FALSE(marks.ControlsDisabled());
  EXPECT_EQ(events, 0);
}

}  // namespace
}  // namespace waybook
