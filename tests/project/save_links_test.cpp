// Saves keep what the user set up around the tables: a table that is a
// symbolic link is written where it points and stays a link; a table with
// other hard names is replaced only when allowed; the owner, group and mode
// of a table stay, and its backup is never more open than it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::ReadBytes;
using project_test::TempDir;

void renameMarks(MarksProject& project, const std::string& name) {
  DataTable& marks = project.CDMarks();
  for (marks.First(); !marks.Eof(); marks.Next()) {
    marks.Edit();
    marks.SetAsString(marks.Field("name"), name);
    marks.Post();
  }
}

// lstat describes a link itself, where stat would describe its target.
struct stat statOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(SaveLinksTest, ALinkedTableIsWrittenWhereItPointsAndStaysALink) {
  TempDir temp;
  const std::filesystem::path project = temp.path() / "project";
  const std::filesystem::path synced = temp.path() / "synced";
  std::filesystem::create_directories(project);
  std::filesystem::create_directories(synced);
  project_test::WriteSampleProject(project);
  std::filesystem::rename(project / kMarksFile, synced / kMarksFile);
  // The target is relative to the folder of the link, so it leads from project to its sibling
  // synced.
  std::filesystem::create_symlink("../synced/marks.sml", project / kMarksFile);
  const std::string before = ReadBytes(synced / kMarksFile);
  MarksProject window;
  window.OpenProject(project.string());
  renameMarks(window, "Linked");

  const SaveReport report = window.SaveProject();

  EXPECT_TRUE(report.Warnings.empty());
  EXPECT_TRUE(std::filesystem::is_symlink(project / kMarksFile));
  EXPECT_EQ(std::filesystem::read_symlink(project / kMarksFile), "../synced/marks.sml");
  EXPECT_NE(ReadBytes(synced / kMarksFile).find("Linked"), std::string::npos);
  // The backup goes beside the link, under the name in the project folder; the folder it points to
  // receives the table and keeps no temporary.
  EXPECT_EQ(ReadBytes(project / kMarksBackupFile), before);
  EXPECT_EQ(project_test::FolderEntries(synced), std::vector<std::string>{kMarksFile});
  EXPECT_EQ(project_test::FolderEntries(project),
            (std::vector<std::string>{"Categorymarks.sml", "Categorymarks.~sml", "marks.sml",
                                      "marks.~sml"}));
  EXPECT_FALSE(window.TablesChangedOnDisk());
  // A second save goes the same way, with nothing to merge.
  renameMarks(window, "Again");
  // The window must take the file it wrote through the link for its own; otherwise this save would
  // see a foreign change and merge.
  EXPECT_FALSE(window.SaveProject().Merged);
  EXPECT_NE(ReadBytes(synced / kMarksFile).find("Again"), std::string::npos);
}

TEST(SaveLinksTest, ATableWithOtherNamesIsReplacedOnlyWhenAllowed) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const std::filesystem::path other = temp.path() / "other-name.sml";
  // Both names now refer to one file. Replacing the table by a new file would leave this one with
  // the old content.
  std::filesystem::create_hard_link(temp.path() / kMarksFile, other);
  const std::string before = ReadBytes(other);
  MarksProject window;
  window.OpenProject(temp.dir());
  renameMarks(window, "Edited");

  try {
    window.SaveProject();
    FAIL() << "a hard link was broken without being asked";
  } catch (const HardLinkError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(temp.dir() + kMarksFile), std::string::npos) << message;
    EXPECT_NE(message.find("keep the old content"), std::string::npos) << message;
  }
  // The refusal comes before anything on disk is touched: no backup is taken, and the edits stay
  // pending for the next attempt.
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile), before);
  EXPECT_FALSE(std::filesystem::exists(temp.path() / kMarksBackupFile));
  EXPECT_TRUE(window.HasUnsavedChanges());

  window.SaveProject(SaveMode::MergeChanges, SaveLinks::Break);

  EXPECT_NE(ReadBytes(temp.path() / kMarksFile).find("Edited"), std::string::npos);
  // The table's name now belongs to a new file, while the other name keeps the old one.
  EXPECT_EQ(ReadBytes(other), before);
}

TEST(SaveLinksTest, ModeOwnerAndGroupStayAndBackupsAreNoMoreOpen) {
  // The table keeps its exact mode, while the backup's is cut by the umask: 0660 & ~022 = 0640
  // takes away writing by the group, and the other three have no bits that 022 removes.
  const struct {
    mode_t table;
    mode_t backup;  // with the umask 022
  } cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0660, 0640}};
  // The umask belongs to the whole process; fixing it makes the expected modes independent of the
  // environment, and the old one is put back at the end.
  const mode_t mask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    TempDir temp;
    project_test::WriteSampleProject(temp.path());
    for (const char* table : {kCategoriesFile, kMarksFile}) {
      ASSERT_EQ(::chmod((temp.path() / table).c_str(), c.table), 0);
    }
    MarksProject window;
    window.OpenProject(temp.dir());
    renameMarks(window, "Edited");
    window.SaveProject();
    for (const char* file : {kCategoriesFile, kMarksFile}) {
      // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
      EXPECT_EQ(statOf(temp.path() / file).st_mode & 07777, c.table) << file;
    }
    for (const char* file : {kCategoriesBackupFile, kMarksBackupFile}) {
      EXPECT_EQ(statOf(temp.path() / file).st_mode & 07777, c.backup) << file;
    }
  }
  ::umask(mask);
}

TEST(SaveLinksTest, ATableOfAnotherOwnerKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner to start with";
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const uid_t owner = 65534;  // nobody
  const gid_t group = 65534;
  for (const char* table : {kCategoriesFile, kMarksFile}) {
    ASSERT_EQ(::chown((temp.path() / table).c_str(), owner, group), 0);
  }
  MarksProject window;
  window.OpenProject(temp.dir());
  renameMarks(window, "Edited");
  // Files that root creates belong to root, so the replaced tables need their owner and group
  // given back.
  window.SaveProject();
  for (const char* table : {kCategoriesFile, kMarksFile}) {
    const struct stat st = statOf(temp.path() / table);
    EXPECT_EQ(st.st_uid, owner) << table;
    EXPECT_EQ(st.st_gid, group) << table;
  }
}

}  // namespace
}  // namespace waybook
