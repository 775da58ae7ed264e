// Saving over tables that another program changed since they were opened:
// this window's changes are merged into the newer tables, never saved over
// them silently.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::ReadBytes;
using project_test::TempDir;

// Moves to the current record with that id, whatever the category.
DataTable::Bookmark findMark(const MarksProject& project, std::int64_t id) {
  const DataTable& marks = project.CDMarks();
  const std::size_t field = marks.Field("id");
  const PacketRows& rows = marks.Packet().rows;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if ((rows[row].status & kRowNotCurrent) == 0 && rows[row].record.Int(field) == id) {
      return DataTable::Bookmark(row + 1);
    }
  }
  throw std::runtime_error("no mark " + std::to_string(id));
}

void setMark(MarksProject& project, std::int64_t id, const char* field, const std::string& value) {
  DataTable& marks = project.CDMarks();
  marks.EditBookmark(findMark(project, id));
  marks.SetAsString(marks.Field(field), value);
  marks.Post();
}

void gotoCategory(MarksProject& project, const std::string& name) {
  DataTable& cats = project.CDCats();
  for (cats.First(); !cats.Eof(); cats.Next()) {
    if (cats.AsString(cats.Field("name")) == name) return;
  }
  throw std::runtime_error("no category " + name);
}

void insertMark(MarksProject& project, const std::string& category, const std::string& name) {
  gotoCategory(project, category);
  DataTable& marks = project.CDMarks();
  marks.Insert();
  marks.SetAsString(marks.Field("name"), name);
  marks.Post();
}

void insertCategory(MarksProject& project, const std::string& name) {
  DataTable& cats = project.CDCats();
  cats.Insert();
  cats.SetAsString(cats.Field("name"), name);
  cats.Post();
}

void deleteMark(MarksProject& project, std::int64_t id) {
  DataTable& marks = project.CDMarks();
  const std::size_t category = marks.Field("categoryid");
  const std::int64_t categoryId =
      marks.Packet().rows[findMark(project, id) - 1].record.Int(category);
  DataTable& cats = project.CDCats();
  for (cats.First(); cats.AsInteger(cats.Field("id")) != categoryId; cats.Next()) {
  }
  for (marks.First(); marks.AsInteger(marks.Field("id")) != id; marks.Next()) {
  }
  marks.Delete();
}

// The project as a fresh window sees it: "Category#id{Mark#id[descr] ...} ...".
// Another program opens the project, makes its change and saves.
void saveElsewhere(const TempDir& temp, const std::function<void(MarksProject&)>& change) {
  MarksProject theirs;
  theirs.OpenProject(temp.dir());
  change(theirs);
  theirs.SaveProject();
}

std::string describe(const TempDir& temp) {
  MarksProject project;
  project.OpenProject(temp.dir());
  DataTable& cats = project.CDCats();
  DataTable& marks = project.CDMarks();
  std::string text;
  for (cats.First(); !cats.Eof(); cats.Next()) {
    text += cats.AsString(cats.Field("name")) + "#" + cats.AsString(cats.Field("id")) + "{";
    for (marks.First(); !marks.Eof(); marks.Next()) {
      text += marks.AsString(marks.Field("name")) + "#" + marks.AsString(marks.Field("id"));
      if (!marks.IsNull(marks.Field("descr")))
        text += "[" + marks.AsString(marks.Field("descr")) + "]";
      text += marks.RecNo() + 1 < marks.RecordCount() ? " " : "";
    }
    text += "} ";
  }
  return text;
}

using Edit = std::function<void(MarksProject&)>;

struct MergeCase {
  const char* name;
  Edit theirs;  // another program's change, saved first
  Edit ours;    // this window's pending change, saved second
  std::string expected;
  std::vector<std::string> conflicts;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

// The sample: Churches#1{Chapel#9} Roads#3{Ford#12 Bridge#5[Old stone]}; new
// marks have no scale and come first in their category.
const MergeCase kMergeCases[] = {
    {"TheirInsertOurEdit",
     [](MarksProject& p) { insertMark(p, "Roads", "Tunnel"); },
     [](MarksProject& p) { setMark(p, 12, "name", "Ford (dry)"); },
     "Churches#1{Chapel#9} Roads#3{Tunnel#13 Ford (dry)#12 Bridge#5[Old\r\nstone]} ",
     {}},
    {"BothEditOtherFieldsOfOneMark",
     [](MarksProject& p) { setMark(p, 12, "descr", "shallow"); },
     [](MarksProject& p) { setMark(p, 12, "name", "Ford (dry)"); },
     "Churches#1{Chapel#9} Roads#3{Ford (dry)#12[shallow] Bridge#5[Old\r\nstone]} ",
     {}},
    {"BothEditOneField",
     [](MarksProject& p) { setMark(p, 12, "name", "Their ford"); },
     [](MarksProject& p) { setMark(p, 12, "name", "Our ford"); },
     "Churches#1{Chapel#9} Roads#3{Our ford#12 Bridge#5[Old\r\nstone]} ",
     {"mark \"Our ford\""}},
    {"TheyDeleteWhatWeEdited",
     [](MarksProject& p) { deleteMark(p, 9); },
     [](MarksProject& p) { setMark(p, 9, "descr", "kept"); },
     "Churches#1{Chapel#9[kept]} Roads#3{Ford#12 Bridge#5[Old\r\nstone]} ",
     {"mark \"Chapel\""}},
    {"WeDeleteWhatTheyEdited",
     [](MarksProject& p) { setMark(p, 9, "descr", "theirs"); },
     [](MarksProject& p) { deleteMark(p, 9); },
     "Churches#1{} Roads#3{Ford#12 Bridge#5[Old\r\nstone]} ",
     {}},
    {"BothInsert",
     [](MarksProject& p) { insertMark(p, "Roads", "Their pass"); },
     [](MarksProject& p) { insertMark(p, "Roads", "Our pass"); },
     "Churches#1{Chapel#9} Roads#3{Our pass#14 Their pass#13 Ford#12 Bridge#5[Old\r\nstone]} ",
     {}},
    {"OurNewCategoryWithAMark",
     [](MarksProject& p) { insertCategory(p, "Theirs"); },
     [](MarksProject& p) {
       insertCategory(p, "Ours");
       insertMark(p, "Ours", "Well");
     },
     "Churches#1{Chapel#9} Ours#5{Well#13} Roads#3{Ford#12 Bridge#5[Old\r\nstone]} Theirs#4{} ",
     {}},
};

class SaveMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SaveMergeTest, OurChangesGoOntoTheTablesAsTheyAreNow) {
  const MergeCase& c = GetParam();
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject ours;
  ours.OpenProject(temp.dir());
  saveElsewhere(temp, c.theirs);
  EXPECT_TRUE(ours.TablesChangedOnDisk());
  const std::string marksOnDisk = ReadBytes(temp.path() / kMarksFile);
  c.ours(ours);

  const SaveReport report = ours.SaveProject();

  EXPECT_TRUE(report.Merged);
  EXPECT_EQ(report.Conflicts, c.conflicts);
  EXPECT_EQ(describe(temp), c.expected);
  EXPECT_EQ(ReadBytes(temp.path() / "marks.~sml"), marksOnDisk) << "the backup is their version";
  EXPECT_FALSE(ours.HasUnsavedChanges());
  EXPECT_FALSE(ours.TablesChangedOnDisk());
  // The window goes on from the merged tables: one more save changes nothing.
  EXPECT_FALSE(ours.SaveProject().Merged);
  EXPECT_EQ(describe(temp), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveMergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveMergeTest, NothingChangedOnDiskSavesWithoutMerging) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject project;
  project.OpenProject(temp.dir());
  setMark(project, 12, "name", "Ford (dry)");
  EXPECT_FALSE(project.TablesChangedOnDisk());
  EXPECT_FALSE(project.SaveProject().Merged);
  EXPECT_EQ(describe(temp), "Churches#1{Chapel#9} Roads#3{Ford (dry)#12 Bridge#5[Old\r\nstone]} ");
}

TEST(SaveMergeTest, ChangedFieldLayoutAsksAndOverwritesOnlyWhenTold) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject project;
  project.OpenProject(temp.dir());
  setMark(project, 12, "name", "Ford (dry)");
  // Another program writes the marks with one field more.
  std::string other = ReadBytes(temp.path() / kMarksFile);
  const std::size_t fields = other.find("<FIELD ");
  other.insert(fields, "<FIELD attrname=\"extra\" fieldtype=\"i4\"/>");
  project_test::WriteBytes(temp.path() / kMarksFile, other);

  try {
    project.SaveProject();
    FAIL() << "saved over a table with other fields";
  } catch (const SaveConflictError& e) {
    EXPECT_NE(std::string(e.what()).find("marks.sml"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile), other);
  EXPECT_TRUE(project.HasUnsavedChanges());

  project.SaveProject(SaveMode::Overwrite);
  EXPECT_EQ(ReadBytes(temp.path() / "marks.~sml"), other);
  EXPECT_EQ(describe(temp), "Churches#1{Chapel#9} Roads#3{Ford (dry)#12 Bridge#5[Old\r\nstone]} ");
}

void deleteCategory(MarksProject& project, const std::string& name) {
  gotoCategory(project, name);
  DataTable& marks = project.CDMarks();
  while (!marks.IsEmpty()) marks.Delete();
  project.CDCats().Delete();
}

// Another program renumbers the marks (ids follow the storage order) while
// this window changes some: every change lands on the mark it was made to,
// found by its content, or the save asks.
TEST(SaveMergeTest, EditsFollowTheirMarksThroughARenumberingElsewhere) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject ours;
  ours.OpenProject(temp.dir());
  saveElsewhere(temp, [](MarksProject& theirs) { theirs.ReindexMarks(); });
  const std::string renumbered = describe(temp);
  ASSERT_NE(renumbered.find("Ford#"), std::string::npos);
  ASSERT_EQ(renumbered.find("Ford#12"), std::string::npos) << renumbered;
  setMark(ours, 12, "name", "Ford (dry)");
  deleteMark(ours, 9);  // Chapel

  const SaveReport report = ours.SaveProject();

  EXPECT_TRUE(report.Merged);
  std::string expected = renumbered;
  expected.replace(expected.find("Ford#"), 5, "Ford (dry)#");
  const std::size_t chapel = expected.find("Chapel#");
  expected.erase(chapel, expected.find('}', chapel) - chapel);
  EXPECT_EQ(describe(temp), expected);
}

TEST(SaveMergeTest, ARenumberingElsewhereThatContentCannotUndoAsksAndWritesNothing) {
  TempDir temp;
  // Two marks alike in category, name and points: after a renumbering no
  // one can tell which of them was edited.
  project_test::WriteProject(
      temp.path(), project_test::CategoriesXml({{1, "Only"}}, 2),
      project_test::MarksXml({{7, "Twin", 1}, {8, "Twin", 1}, {9, "Other", 1}}, 10));
  MarksProject ours;
  ours.OpenProject(temp.dir());
  saveElsewhere(temp, [](MarksProject& theirs) { theirs.ReindexMarks(); });
  const std::string onDisk = ReadBytes(temp.path() / kMarksFile);
  setMark(ours, 8, "descr", "this one");

  try {
    ours.SaveProject();
    FAIL() << "an edit was applied by a guess";
  } catch (const SaveConflictError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("renumbered elsewhere"), std::string::npos) << message;
    EXPECT_NE(message.find(temp.dir() + kMarksFile), std::string::npos) << message;
  }
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile), onDisk);
  EXPECT_TRUE(ours.HasUnsavedChanges());
}

TEST(SaveMergeTest, ARenumberingHereIsNeverDroppedByAMergeButAsked) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject ours;
  ours.OpenProject(temp.dir());
  ours.ReindexMarks();
  saveElsewhere(temp, [](MarksProject& theirs) { setMark(theirs, 12, "descr", "theirs"); });
  const std::string onDisk = ReadBytes(temp.path() / kMarksFile);

  EXPECT_THROW(ours.SaveProject(), SaveConflictError);
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile), onDisk);

  ours.SaveProject(SaveMode::Overwrite);
  MarksProject reopened;
  reopened.OpenProject(temp.dir());
  const auto& rows = reopened.CDMarks().Packet().rows;
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].record.Int(0), std::int64_t(i));
}

TEST(SaveMergeTest, ACategoryDeletedHereThatGainedMarksElsewhereIsKeptAndNamed) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject ours;
  ours.OpenProject(temp.dir());
  saveElsewhere(temp, [](MarksProject& theirs) { insertMark(theirs, "Churches", "Abbey"); });
  deleteCategory(ours, "Churches");

  const SaveReport report = ours.SaveProject();

  EXPECT_EQ(report.KeptCategories, std::vector<std::string>{"category \"Churches\""});
  EXPECT_EQ(describe(temp), "Churches#1{Abbey#13} Roads#3{Ford#12 Bridge#5[Old\r\nstone]} ");
}

TEST(SaveMergeTest, ARewriteInPlaceWithTheOldTimesPutBackIsSeen) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject ours;
  ours.OpenProject(temp.dir());
  const std::filesystem::path file = temp.path() / kMarksFile;
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  std::string bytes = ReadBytes(file);
  bytes.replace(bytes.find("Ford"), 4, "Fort");
  {
    std::FILE* out = std::fopen(file.c_str(), "r+b");  // same inode, same size
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  EXPECT_TRUE(ours.TablesChangedOnDisk());
  setMark(ours, 5, "descr", "ours");
  EXPECT_TRUE(ours.SaveProject().Merged);
  EXPECT_NE(describe(temp).find("Fort#12"), std::string::npos) << describe(temp);
}

}  // namespace
}  // namespace waybook
