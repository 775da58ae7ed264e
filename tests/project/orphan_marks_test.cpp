// Marks whose category is gone are found on open and can be given one.

#include <gtest/gtest.h>

#include "database/project/orphan_marks.h"
#include "database/project/project.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::CategoriesXml;
using project_test::MarksXml;
using project_test::TempDir;

// Reads just the marks presented for the category the categories table stands on, so the answer
// depends on where that cursor was left.
std::vector<std::string> marksOfCurrentCategory(MarksProject& project) {
  DataTable& marks = project.CDMarks();
  std::vector<std::string> names;
  for (marks.First(); !marks.Eof(); marks.Next())
    names.push_back(marks.AsString(marks.Field("name")));
  return names;
}

TEST(OrphanMarksTest, MarksOfNoCategoryGoIntoRecovered) {
  for (const bool recoveredExists : {false, true}) {
    SCOPED_TRACE(recoveredExists ? "category there" : "category made");
    TempDir temp;
    std::vector<project_test::CatRow> cats = {{1, "Roads"}};
    if (recoveredExists) cats.push_back({4, "Recovered"});
    // Marks 2 and 3 name categories 7 and 8, which neither run has, while "Ford" belongs to
    // category 1 and must not be counted or moved.
    project_test::WriteProject(temp.path(), CategoriesXml(cats, 5),
                               MarksXml({{1, "Ford", 1}, {2, "Lost", 7}, {3, "Gone", 8, 100}}, 4));
    MarksProject project;
    project.OpenProject(temp.dir());
    EXPECT_EQ(CountOrphanMarks(project.CDCats(), project.CDMarks()), 2u);

    EXPECT_EQ(AdoptOrphanMarks(project.CDCats(), project.CDMarks()), 2u);

    // Adoption has to leave the categories table on "Recovered", because the next checks read the
    // current record.
    EXPECT_EQ(project.CDCats().AsString(project.CDCats().Field("name")), "Recovered");
    // An existing category keeps its id 4; a new one takes the counter's value, 5.
    EXPECT_EQ(project.CDCats().AsInteger(project.CDCats().Field("id")), recoveredExists ? 4 : 5);
    EXPECT_EQ(marksOfCurrentCategory(project), (std::vector<std::string>{"Lost", "Gone"}));
    EXPECT_EQ(CountOrphanMarks(project.CDCats(), project.CDMarks()), 0u);
    // The adoption is an unsaved edit like one made by hand.
    EXPECT_TRUE(project.HasUnsavedChanges());
  }
}

}  // namespace
}  // namespace waybook
