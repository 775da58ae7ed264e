// Which imported marks a category holds already: the same name without
// regard to case and end blanks, the same kind of shape and number of
// points, every point within 10 m, and only marks of that category.

#include <gtest/gtest.h>

#include "import/marks_already_there.h"
#include "import_fixture.h"
#include "temp_dir.h"

namespace waybook {
namespace {

using test::Cp;

// Stores known marks in two categories of a fresh project, then asks which imported marks count as
// the same ones. The constructor fills the table through InsertImportedMarks before each test, so
// the lookups work on records in their stored form. One test asks MarksAlreadyThere about single
// marks; the other lets DropMarksAlreadyThere shorten whole import results. Points are written
// longitude first, then latitude.
class MarksAlreadyThereTest : public testing::Test {
 protected:
  MarksAlreadyThereTest() : project_(root_.Path() / "project") {
    std::vector<TImportResult> held(1), elsewhere(1);
    // "  Camp " is stored with blanks of its own, yet "CAMP\t" has to match it, so end blanks must
    // not count on either side. Lake ends on its first point, which makes it an area; Edge lies
    // just short of longitude 180.
    held[0].Marks = {
        {Cp("Родник"), "", "", {{30, 50}}},
        {Cp("Ёлка 7"), "", "", {{31, 51}}},
        {"  Camp ", "", "", {{10, 20}}},
        {"Trail", "", "", {{0, 0}, {0.001, 0}, {0.002, 0}}},
        {"Lake", "", "", {{1, 1}, {1.001, 1}, {1.001, 1.001}, {1, 1}}},
        {"Edge", "", "", {{179.99996, 0}}},
    };
    elsewhere[0].Marks = {{"Other", "", "", {{5, 5}}}};
    InsertImportedMarks(project_.Marks(), 1, held, project_.IconFolder());
    InsertImportedMarks(project_.Marks(), 2, elsewhere, project_.IconFolder());
  }

  // project_ is built from root_.Path(), and members are initialised in the order of declaration,
  // so root_ must stay above it.
  test::TempDir root_;
  test::ImportProject project_;
};

// A degree of longitude shrinks with the cosine of the latitude: at 50 north 0.00005 degrees are
// 3.6 m, which with 5.6 m northward gives the 6.6 m of the north-east case.
TEST_F(MarksAlreadyThereTest, SameNameShapeAndPointsWithinTenMetres) {
  // 1e-5 degrees of latitude are 1.11 m.
  const struct {
    const char* what;
    TImportedMark mark;
    bool held;
  } cases[] = {
      {"Cyrillic name in other letter case, 9 m north",
       {Cp("РОДНИК"), "", "", {{30, 50.000081}}},
       true},
      {"11 m north", {Cp("родник"), "", "", {{30, 50.000099}}}, false},
      {"6.6 m north-east", {Cp("роДник"), "", "", {{30.00005, 50.00005}}}, true},
      {"blanks at the ends, Latin letter case", {"CAMP\t", "", "", {{10, 20}}}, true},
      {"\"е\" for \"Ё\"", {Cp("елка 7"), "", "", {{31, 51}}}, true},
      {"the number with a leading zero", {Cp("Ёлка 07"), "", "", {{31, 51}}}, false},
      {"another name", {"Camping", "", "", {{10, 20}}}, false},
      {"a path from the same place", {"camp", "", "", {{10, 20}, {10, 20.00001}}}, false},
      {"the same path", {"trail", "", "", {{0, 0}, {0.001, 0}, {0.002, 0}}}, true},
      {"the path, every point 5 m off",
       {"Trail", "", "", {{0, 0.000045}, {0.001, 0.000045}, {0.002, 0.000045}}},
       true},
      {"the path reversed", {"Trail", "", "", {{0.002, 0}, {0.001, 0}, {0, 0}}}, false},
      {"the path, its last point 12 m off",
       {"Trail", "", "", {{0, 0}, {0.001, 0}, {0.002, 0.000108}}},
       false},
      {"the path cut short", {"Trail", "", "", {{0, 0}, {0.001, 0}}}, false},
      {"the area 5 m north",
       {"Lake", "", "", {{1, 1.000045}, {1.001, 1.000045}, {1.001, 1.001045}, {1, 1.000045}}},
       true},
      {"an open path along the area's outline",
       {"Lake", "", "", {{1, 1}, {1.001, 1}, {1.001, 1.001}, {1.00001, 1}}},
       false},
      {"7.8 m away across the antimeridian", {"edge", "", "", {{-179.99997, 0}}}, true},
      {"a mark of another category", {"Other", "", "", {{5, 5}}}, false},
  };
  MarksAlreadyThere there(project_.Marks(), 1);
  for (const auto& c : cases) EXPECT_EQ(there.Holds(c.mark), c.held) << c.what;
}

TEST_F(MarksAlreadyThereTest, OnlyMarksOfTheCategoryAreDroppedNotThoseAlikeInTheImport) {
  std::vector<TImportResult> results(2);
  results[0].Marks = {{Cp("родник"), "", "", {{30, 50}}}, {"New", "", "", {{3, 3}}}};
  results[1].Marks = {{"New", "", "", {{3, 3}}}, {"Other", "", "", {{5, 5}}}};
  // Only the first mark goes. "New" occurs twice in the import but not in the table, so both stay,
  // and "Other" is stored in category 2 alone.
  EXPECT_EQ(DropMarksAlreadyThere(project_.Marks(), 1, results), 1u);
  EXPECT_EQ(test::Describe(results[0].Marks) + test::Describe(results[1].Marks),
            "New |  |  | 3 3\nNew |  |  | 3 3\nOther |  |  | 5 5\n");
  // The fixture stores nothing in category 7, so the three marks left all stay.
  EXPECT_EQ(DropMarksAlreadyThere(project_.Marks(), 7, results), 0u);
}

}  // namespace
}  // namespace waybook
