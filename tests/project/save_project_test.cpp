// Saving a project: backups, the files written, and the cases that refuse.

#include <gtest/gtest.h>

#include <string>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "packet_builder.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::ReadBytes;
using project_test::TempDir;

void renameFirstCategory(MarksProject& project, const std::string& name) {
  DataTable& cats = project.CDCats();
  cats.First();
  cats.Edit();
  cats.SetAsString(cats.Field("name"), name);
  cats.Post();
}

void insertMark(MarksProject& project, const std::string& name) {
  DataTable& marks = project.CDMarks();
  marks.Insert();
  marks.SetAsString(marks.Field("name"), name);
  marks.Post();
}

template <typename Action>
std::string errorOf(Action action) {
  try {
    action();
  } catch (const BackupError& e) {
    return std::string("BackupError: ") + e.what() + " / " + e.Detail();
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

TEST(SaveProjectTest, WritesBothTablesMergedAndKeepsTheFilesAsOpenedAsBackups) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const std::string catsAsOpened = ReadBytes(temp.path() / kCategoriesFile);
  const std::string marksAsOpened = ReadBytes(temp.path() / kMarksFile);
  MarksProject project;
  project.OpenProject(temp.path().string());
  DataTable& cats = project.CDCats();
  cats.Last();  // "Roads"
  cats.Edit();
  cats.SetAsString(cats.Field("name"), "Roads & \"ways\"");
  cats.Post();
  cats.First();  // "Churches"
  cats.Delete();
  cats.Insert();
  cats.SetAsString(cats.Field("name"), "Paths");
  cats.Post();
  ASSERT_EQ(cats.ChangeCount(), 3);

  project.SaveProject();

  EXPECT_EQ(ReadBytes(temp.path() / kCategoriesBackupFile), catsAsOpened);
  EXPECT_EQ(ReadBytes(temp.path() / kMarksBackupFile), marksAsOpened);
  EXPECT_EQ(
      ReadBytes(temp.path() / kCategoriesFile),
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
      "<FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"256\"/>"
      "<FIELD attrname=\"visible\" fieldtype=\"boolean\"/>"
      "<FIELD attrname=\"AfterScale\" fieldtype=\"i2\"/>"
      "<FIELD attrname=\"BeforeScale\" fieldtype=\"i2\"/></FIELDS>"
      "<PARAMS AUTOINCVALUE=\"5\"/></METADATA><ROWDATA>"
      "<ROW id=\"3\" name=\"Roads &amp; &quot;ways&quot;\" visible=\"TRUE\" AfterScale=\"10\" "
      "BeforeScale=\"20\"/>"
      "<ROW id=\"4\" name=\"Paths\"/></ROWDATA></DATAPACKET>");
  // Unchanged, the marks table comes back in the engine's one-line form.
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile),
            project_test::MarksXml({{5, "Bridge", 3, 200, "Old\r\nstone"},
                                    {9, "Chapel", 1, 100, std::nullopt, "church.png"},
                                    {12, "Ford", 3, 100}},
                                   13));
  EXPECT_EQ(cats.ChangeCount(), 0);
  EXPECT_FALSE(project.HasUnsavedChanges());
  EXPECT_EQ(project_test::FolderEntries(temp.path()),
            (std::vector<std::string>{"Categorymarks.sml", "Categorymarks.~sml", "marks.sml",
                                      "marks.~sml"}));
}

TEST(SaveProjectTest, TablesOpenedInTheBinaryFormAreSavedInTheXmlForm) {
  TempDir temp;
  const std::string catsXml = project_test::CategoriesXml({{2, "\xC4\xEE\xF0\xEE\xE3\xE8"}}, 3);
  const std::string marksXml = project_test::MarksXml(
      {{4, "\xCC\xEE\xF1\xF2", 2, 10, "a\r\nb"}, {6, "Ford", 2, 5, std::nullopt, "f.png"}}, 7);
  const std::string catsBinary = test::ToBinPacket(ReadXmlDatapacket(catsXml)).Bytes();
  const std::string marksBinary = test::ToBinPacket(ReadXmlDatapacket(marksXml)).Bytes();
  ASSERT_FALSE(marksBinary.starts_with("<?xml"));
  project_test::WriteProject(temp.path(), catsBinary, marksBinary);
  MarksProject project;
  project.OpenProject(temp.path().string());

  project.SaveProject();

  EXPECT_EQ(ReadBytes(temp.path() / kCategoriesFile), catsXml);
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile), marksXml);
  EXPECT_EQ(ReadBytes(temp.path() / kCategoriesBackupFile), catsBinary);
  EXPECT_EQ(ReadBytes(temp.path() / kMarksBackupFile), marksBinary);
}

TEST(SaveProjectTest, TwoSavesInARowLeaveWhatTheFirstWroteAsBackups) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject project;
  project.OpenProject(temp.path().string());
  renameFirstCategory(project, "First save");
  insertMark(project, "first");
  project.SaveProject();
  const std::string catsFirst = ReadBytes(temp.path() / kCategoriesFile);
  const std::string marksFirst = ReadBytes(temp.path() / kMarksFile);
  renameFirstCategory(project, "Second save");
  insertMark(project, "second");

  project.SaveProject();

  EXPECT_EQ(ReadBytes(temp.path() / kCategoriesBackupFile), catsFirst);
  EXPECT_EQ(ReadBytes(temp.path() / kMarksBackupFile), marksFirst);
  MarksProject reopened;
  reopened.OpenProject(temp.path().string());
  EXPECT_EQ(reopened.CDMarks().DataAsText(), project.CDMarks().DataAsText());
  EXPECT_EQ(reopened.CDCats().DataAsText(), project.CDCats().DataAsText());
}

TEST(SaveProjectTest, AnEditInProgressIsPostedAndSaved) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject project;
  project.OpenProject(temp.path().string());
  DataTable& marks = project.CDMarks();
  marks.Edit();
  marks.SetAsString(marks.Field("descr"), "while editing");

  project.SaveProject();

  EXPECT_EQ(marks.State(), TableState::Browse);
  EXPECT_NE(ReadBytes(temp.path() / kMarksFile).find("descr=\"while editing\""), std::string::npos);
}

TEST(SaveProjectTest, WithoutAProjectNothingIsWrittenAnywhere) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());  // files a save must not take for its own
  project_test::CurrentDir inside(temp.path());
  MarksProject project;
  EXPECT_EQ(errorOf([&] { project.SaveProject(); }),
            "CDCats: Cannot perform this operation on a closed dataset");
  EXPECT_EQ(project_test::FolderEntries(temp.path()),
            (std::vector<std::string>{"Categorymarks.sml", "marks.sml"}));
}

// The backups are a pair from one save: without the marks file neither is made.
TEST(SaveProjectTest, AMissingMarksFileMakesNoBackupAndWritesNothing) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const std::string catsAsOpened = ReadBytes(temp.path() / kCategoriesFile);
  MarksProject project;
  project.OpenProject(temp.path().string());
  std::filesystem::remove(temp.path() / kMarksFile);
  renameFirstCategory(project, "edited");

  const std::string error = errorOf([&] { project.SaveProject(); });

  EXPECT_TRUE(error.starts_with("BackupError: Create Backup File Error / ")) << error;
  EXPECT_NE(error.find(temp.dir() + kMarksFile), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(temp.path() / kCategoriesFile), catsAsOpened);
  EXPECT_EQ(project_test::FolderEntries(temp.path()),
            (std::vector<std::string>{"Categorymarks.sml"}));
  EXPECT_EQ(project.CDCats().ChangeCount(), 1);
}

TEST(SaveProjectTest, AClosedMarksTableStopsTheSaveWithTheCategoriesEditsStillCounted) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const std::string catsAsOpened = ReadBytes(temp.path() / kCategoriesFile);
  MarksProject project;
  project.OpenProject(temp.path().string());
  project_test::WriteBytes(temp.path() / kMarksFile, "not a datapacket");
  project.CDMarks().Close();
  renameFirstCategory(project, "edited");

  EXPECT_EQ(errorOf([&] { project.SaveProject(); }),
            "CDMarks: Cannot perform this operation on a closed dataset");

  EXPECT_EQ(ReadBytes(temp.path() / kCategoriesFile), catsAsOpened);
  EXPECT_EQ(ReadBytes(temp.path() / kMarksBackupFile), "not a datapacket");
  EXPECT_EQ(project.CDCats().ChangeCount(), 1);
}

TEST(SaveProjectTest, AfterAFailedOpenOfAnotherDirectoryTheSaveGoesToTheProjectStillOpen) {
  TempDir first, second;
  project_test::WriteSampleProject(first.path());
  project_test::WriteSampleProject(second.path());
  std::filesystem::create_directories(second.path() / "MarksIcons");
  project_test::WriteBytes(second.path() / kCategoriesFile, "not a datapacket");
  const std::string firstMarks = ReadBytes(first.path() / kMarksFile);
  const std::string secondMarks = ReadBytes(second.path() / kMarksFile);
  MarksProject project;
  project.OpenProject(first.path().string());
  insertMark(project, "made in the first project");
  EXPECT_THROW(project.OpenProject(second.path().string()), Error);

  EXPECT_EQ(project.ProjectDir(), first.dir());

  project.SaveProject();

  EXPECT_NE(ReadBytes(first.path() / kMarksFile), firstMarks);
  EXPECT_NE(ReadBytes(first.path() / kMarksFile).find("made in the first project"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(second.path() / kMarksFile), secondMarks);
  EXPECT_EQ(project_test::FolderEntries(second.path()),
            (std::vector<std::string>{"Categorymarks.sml", "MarksIcons", "marks.sml"}));
  EXPECT_EQ(project.CDMarks().ChangeCount(), 0);
}

TEST(SaveProjectTest, AReindexedTableIsStillSavedToItsOwnFile) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject project;
  project.OpenProject(temp.path().string());

  project.ReindexMarks();
  project.SaveProject();

  MarksProject reopened;
  reopened.OpenProject(temp.path().string());
  const auto& rows = reopened.CDMarks().Packet().rows;
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].record.Int(0), std::int64_t(i));
  EXPECT_EQ(reopened.CDMarks().Packet().autoIncValue, 3);
}

}  // namespace
}  // namespace waybook
