// A save that fails part way: nothing on disk is damaged, no temporary file
// is left behind, every edit is still counted, and a later save writes it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "database/datapacket/error.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "project_files.h"
#include "save_faults.h"

namespace waybook {
namespace {

using project_test::ReadBytes;

enum class Fault {
  ReadOnlyCategoriesFile,
  ReadOnlyMarksFile,
  ReadOnlyFolder,
  DiskFullWritingMarks,  // a small tmpfs: ENOSPC
  DiskFullMakingMarksBackup,
  SizeLimitWritingMarks,  // a file size limit of the process: EFBIG
  SizeLimitMakingMarksBackup,
};

struct FaultCase {
  const char* name;
  Fault fault;
  bool backupError;            // the save stops with "Create Backup File Error"
  const char* messagePattern;  // found in the message, or in the detail of a backup error
  bool catsBackupRefreshed;    // else the earlier backup is still there, whole
  bool marksBackupRefreshed;
  // The folder's file system takes hard links, so that the backups are new
  // names of the tables and take no space; else they are copies.
  bool hardLinks = true;
};

// Two faults meant for the marks backup appear twice. With copies the backup itself fails and both
// earlier backups stay; with hard links it needs no space or bytes, so the same limit is met
// later, while the marks table is written, and both backups are already new.
const FaultCase kFaultCases[] = {
    {"ReadOnlyCategoriesFile", Fault::ReadOnlyCategoriesFile, false,
     "Categorymarks.sml': the file is read-only", true, true},
    {"ReadOnlyMarksFile", Fault::ReadOnlyMarksFile, false, "marks.sml': the file is read-only",
     true, true},
    {"ReadOnlyFolder", Fault::ReadOnlyFolder, true, "Categorymarks.~sml", false, false},
    {"DiskFullWritingMarks", Fault::DiskFullWritingMarks, false,
     "/marks.sml': No space left on device", true, true},
    {"DiskFullMakingMarksBackup", Fault::DiskFullMakingMarksBackup, true,
     "marks.~sml'.*: No space left on device", false, false, false},
    {"DiskFullWhereMarksBackupIsALink", Fault::DiskFullMakingMarksBackup, false,
     "/marks.sml': No space left on device", true, true},
    {"SizeLimitWritingMarks", Fault::SizeLimitWritingMarks, false, "/marks.sml': File too large",
     true, true},
    {"SizeLimitMakingMarksBackup", Fault::SizeLimitMakingMarksBackup, true,
     "marks.~sml'.*: File too large", false, false, false},
    {"SizeLimitWhereMarksBackupIsALink", Fault::SizeLimitMakingMarksBackup, false,
     "/marks.sml': File too large", true, true},
    {"ReadOnlyMarksFileWithoutHardLinks", Fault::ReadOnlyMarksFile, false,
     "marks.sml': the file is read-only", true, true, false},
    {"DiskFullWritingMarksWithoutHardLinks", Fault::DiskFullWritingMarks, false,
     "/marks.sml': No space left on device", true, true, false},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SaveFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Turns the outcome of the save into text. A save that succeeds gives "no error", which matches
// none of the patterns, so the case fails and shows why.
std::string messageOf(MarksProject& project, bool hardLinks, bool& wasBackupError) {
  wasBackupError = false;
  try {
    if (hardLinks) {
      project.SaveProject();
    } else if (!project_test::RunWithoutHardLinks([&] { project.SaveProject(); })) {
      return "cannot refuse hard links here";
    }
  } catch (const BackupError& e) {
    wasBackupError = true;
    return std::string(e.what()) + " / " + e.Detail();
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

TEST_P(SaveFaultTest, NothingOnDiskIsDamagedAndTheEditsStillCount) {
  const FaultCase& c = GetParam();
  // Root is not held back by a folder's permission bits, so a read-only mount takes their place
  // there; another user needs only the permission change below.
  const bool needsTmpfs = c.fault == Fault::DiskFullWritingMarks ||
                          c.fault == Fault::DiskFullMakingMarksBackup ||
                          (c.fault == Fault::ReadOnlyFolder && ::geteuid() == 0);
  if (needsTmpfs && !project_test::CanMount()) {
    GTEST_SKIP() << "needs a tmpfs of its own, and this process cannot mount one";
  }
  // A trial run with an empty action finds out whether the filter can be installed before any file
  // is made.
  if (!c.hardLinks && !project_test::RunWithoutHardLinks([] {})) {
    GTEST_SKIP() << "needs to refuse hard links, and this system cannot filter its calls";
  }
  project_test::TempDir temp;
  const std::filesystem::path dir = temp.path() / "project";
  std::filesystem::create_directories(dir);
  // Declared after temp, so it is unmounted before temp is destroyed. The mount comes before the
  // files are written, as it would hide the ones already in the folder.
  std::unique_ptr<project_test::TmpfsMount> tmpfs;
  if (needsTmpfs) tmpfs = std::make_unique<project_test::TmpfsMount>(dir, 16 << 20);

  // A marks file large enough that a write of it fails part way.
  const std::string longText(40000, 'x');
  project_test::WriteProject(
      dir, project_test::CategoriesXml({{1, "Roads"}, {2, "Towns"}}, 3),
      project_test::MarksXml({{1, "Bridge", 1, 0, longText}, {2, "Mill", 2}}, 3));
  project_test::WriteBytes(dir / kCategoriesBackupFile, "earlier categories backup");
  project_test::WriteBytes(dir / kMarksBackupFile, "earlier marks backup");
  std::map<std::string, std::string> before;
  for (const auto& name : project_test::FolderEntries(dir)) before[name] = ReadBytes(dir / name);

  MarksProject project;
  project.OpenProject(dir.string());
  DataTable& cats = project.CDCats();
  DataTable& marks = project.CDMarks();
  cats.Edit();
  cats.SetAsString(cats.Field("name"), "Roads and paths");
  cats.Post();
  marks.Edit();
  // Doubling the text makes the new marks table at least 40000 bytes larger than the old, which
  // leaves room to put a size limit between the two.
  marks.SetAsString(marks.Field("descr"), longText + longText);
  marks.Post();
  marks.Insert();
  marks.SetAsString(marks.Field("name"), "Ford");
  marks.Post();
  ASSERT_EQ(cats.ChangeCount(), 1);
  ASSERT_EQ(marks.ChangeCount(), 2);

  const std::size_t catsSize = before[kCategoriesFile].size();
  const std::size_t marksSize = before[kMarksFile].size();
  // The merged text is what the save is expected to write, so its size tells where a write will
  // break off.
  const std::size_t newCatsSize = cats.XmlText(XmlWriteMode::Merged).size();
  const std::size_t newMarksSize = marks.XmlText(XmlWriteMode::Merged).size();
  std::size_t used = 0;
  for (const auto& [name, bytes] : before) used += project_test::PagesOf(bytes.size());
  // The earlier backups are replaced: by copies, or by new names of the tables.
  const std::size_t afterBackups =
      used - 2 * project_test::PagesOf(1) +
      (c.hardLinks ? 0 : project_test::PagesOf(catsSize) + project_test::PagesOf(marksSize));
  std::optional<project_test::FileSizeLimit> sizeLimit;
  switch (c.fault) {
    case Fault::ReadOnlyCategoriesFile:
      // A rename needs write access to the folder, not to the file it replaces, so it would go
      // through; the refusal has to come from the save looking at the table's own mode.
      std::filesystem::permissions(dir / kCategoriesFile, std::filesystem::perms::owner_read);
      break;
    case Fault::ReadOnlyMarksFile:
      std::filesystem::permissions(dir / kMarksFile, std::filesystem::perms::owner_read);
      break;
    case Fault::ReadOnlyFolder:
      if (tmpfs) {
        tmpfs->SetReadOnly(true);
      } else {
        std::filesystem::permissions(
            dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      }
      break;
    case Fault::DiskFullWritingMarks:
      // Both new tables are written next to the old ones: the categories fit whole, the marks only
      // by half.
      tmpfs->Resize(afterBackups + project_test::PagesOf(newCatsSize) +
                    project_test::PagesOf(newMarksSize) / 2);
      break;
    case Fault::DiskFullMakingMarksBackup:
      // With 10 pages of marks this leaves 5 free, too few for a copy of them, though a copy of
      // the categories still fits.
      tmpfs->Resize(used + project_test::PagesOf(marksSize) / 2);
      break;
    case Fault::SizeLimitWritingMarks:
      // Midway between the old and the new size: copying the old marks stays below it, writing the
      // new ones does not.
      sizeLimit.emplace(marksSize + (newMarksSize - marksSize) / 2);
      break;
    case Fault::SizeLimitMakingMarksBackup:
      sizeLimit.emplace(marksSize / 2);
      break;
  }

  bool wasBackupError = false;
  const std::string message = messageOf(project, c.hardLinks, wasBackupError);

  // Conditions are put right before anything is checked, so that the files can be read, the second
  // save can run and the folder can be removed.
  sizeLimit.reset();
  if (tmpfs) {
    tmpfs->SetReadOnly(false);
    tmpfs->Resize(16 << 20);
  }
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(wasBackupError, c.backupError) << message;
  EXPECT_TRUE(std::regex_search(message, std::regex(c.messagePattern))) << message;
  EXPECT_EQ(project_test::FolderEntries(dir),
            (std::vector<std::string>{"Categorymarks.sml", "Categorymarks.~sml", "marks.sml",
                                      "marks.~sml"}));
  EXPECT_EQ(ReadBytes(dir / kCategoriesFile), before[kCategoriesFile]);
  EXPECT_EQ(ReadBytes(dir / kMarksFile), before[kMarksFile]);
  // The backups are replaced as a pair: when the marks backup fails, even the categories backup is
  // still the earlier one.
  EXPECT_EQ(ReadBytes(dir / kCategoriesBackupFile),
            before[c.catsBackupRefreshed ? kCategoriesFile : kCategoriesBackupFile]);
  EXPECT_EQ(ReadBytes(dir / kMarksBackupFile),
            before[c.marksBackupRefreshed ? kMarksFile : kMarksBackupFile]);
  EXPECT_EQ(cats.ChangeCount(), 1);
  EXPECT_EQ(marks.ChangeCount(), 2);
  EXPECT_TRUE(project.HasUnsavedChanges());

  // With the fault gone, the same window saves every edit.
  std::filesystem::permissions(dir / kCategoriesFile, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  std::filesystem::permissions(dir / kMarksFile, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  // Runs on this thread, without the filter, whatever the case; the edits must still be pending in
  // the same tables for it to write them.
  project.SaveProject();
  EXPECT_FALSE(project.HasUnsavedChanges());
  MarksProject reopened;
  reopened.OpenProject(dir.string());
  // Compares what was read back from disk with the tables in memory; the 3 marks are the two from
  // the start and the inserted one.
  EXPECT_EQ(reopened.CDCats().DataAsText(), cats.DataAsText());
  EXPECT_EQ(reopened.CDMarks().DataAsText(), marks.DataAsText());
  EXPECT_EQ(reopened.CDMarks().Packet().rows.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace waybook
