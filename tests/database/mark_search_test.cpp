// Finding marks of every category by a part of their name or description,
// and a table presenting just the marks found.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "database/project/mark_search.h"
#include "database/project/marks_tables.h"
#include "table_builders.h"

namespace waybook {
namespace {

using test::CategoriesPacket;
using test::MarksPacket;

class MarkSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.Open(CategoriesPacket({{1, "Forest"}, {2, "Water"}}, 3));
    // "Ёлка", "ЕЛЬНИК" in Windows-1251.
    marks.Open(MarksPacket({{10, "\xA8\xEB\xEA\xE0", 1},
                            {11, "Big Oak", 1, 0, "old tree"},
                            {12, "\xC5\xCB\xDC\xCD\xC8\xCA", 2},
                            {13, "spring", 2, 0, "Clear WATER"}},
                           14));
  }
  std::vector<std::int64_t> Find(const char* text, std::size_t slice = 1) {
    MarkSearch search(marks, text);
    while (!search.Continue(slice)) {
    }
    std::vector<std::int64_t> ids;
    for (DataTable::Bookmark b : search.Matches()) ids.push_back(marks.RecordAt(b).Int(0));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
};

TEST_F(MarkSearchTest, FindsByPartOfNameOrDescriptionWhateverTheCase) {
  const struct {
    const char* text;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"\xE5\xEB\xEA", {10}},  // "елк" finds "Ёлка"
      {"\xA8\xCB", {10, 12}},  // "ЁЛ" finds "Ёлка" and "ЕЛЬНИК"
      {"oAK", {11}},           // Latin, any case
      {"water", {13}},         // the description alone
      {"\xED\xE8\xEA", {12}},  // "ник" in capitals
      {"xyz", {}},             // nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Find(c.text), c.ids);
    EXPECT_EQ(Find(c.text, 1000), c.ids);
  }
}

TEST_F(MarkSearchTest, ATablePresentsTheMarksFoundWhateverTheCategory) {
  MarkSearch search(marks, "e");
  search.Continue(100);
  marks.ShowOnly(search.Matches());
  std::vector<std::string> names;
  for (marks.First(); !marks.Eof(); marks.Next())
    names.push_back(marks.AsString(marks.Field("name")));
  EXPECT_EQ(names, (std::vector<std::string>{"Big Oak", "spring"}));  // index order

  // A result edited stays, a new record joins, a deleted one leaves; the
  // categories' cursor does not change what is shown.
  marks.First();
  marks.Edit();
  marks.SetAsString(marks.Field("name"), "Big Elm");
  marks.Post();
  marks.Last();
  marks.Delete();
  cats.Last();
  EXPECT_EQ(marks.RecordCount(), 1);
  EXPECT_EQ(marks.AsString(marks.Field("name")), "Big Elm");
  EXPECT_TRUE(search.Stale());

  marks.EndShowing();
  EXPECT_EQ(marks.RecordCount(), 1);  // "Water" holds "ЕЛЬНИК" alone now
  cats.First();
  EXPECT_EQ(marks.RecordCount(), 2);
}

}  // namespace
}  // namespace waybook
