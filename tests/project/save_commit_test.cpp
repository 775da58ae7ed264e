// A save interrupted between the renames of its two tables is completed or
// dropped by the next open, and temporary files of killed saves go away.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/project/save_commit.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::FolderEntries;
using project_test::ReadBytes;
using project_test::TempDir;
using project_test::WriteBytes;

// Six letters or digits after ".tmp-" are what marks a temporary of a save;
// TemporaryFilesOfKilledSavesAreRemovedAndNothingElse shows that shorter or other endings are left
// alone.
const std::string kCatsTemp = std::string(kCategoriesFile) + ".tmp-Ab12Cd";
const std::string kMarksTemp = std::string(kMarksFile) + ".tmp-zz99QQ";

// Whole file texts from before and after one save, kept so that a test can write them, compare
// them byte for byte and derive their sizes and checksums.
struct Versions {
  std::string oldCats, oldMarks, newCats, newMarks;
};

// The old tables hold one row each and the new ones two, so the number of rows read tells the
// versions apart as well as the bytes do.
Versions sampleVersions() {
  using project_test::CategoriesXml;
  using project_test::MarksXml;
  return {CategoriesXml({{1, "Old"}}, 2), MarksXml({{1, "Old mark", 1}}, 2),
          CategoriesXml({{1, "Old"}, {2, "New"}}, 3),
          MarksXml({{1, "Old mark", 1}, {2, "New mark", 2}}, 3)};
}

// Records the temporary's name, its target, and the size and CRC-32 in decimal, separated by tabs.
// The figures come from the intended content, not from the file on disk, so a temporary damaged
// afterwards no longer matches its line.
std::string commitLine(const std::string& temp, const char* target, const std::string& content) {
  return temp + "\t" + target + "\t" + std::to_string(content.size()) + "\t" +
         std::to_string(Crc32(0, content)) + "\n";
}

enum class Damage {
  None,
  Truncated,           // shorter than recorded
  SameSizeOtherBytes,  // as long as recorded, other content
};

struct RepairCase {
  const char* name;
  bool catsRenamedAlready;    // the save stopped after the first rename
  Damage marksTemp;           // the marks temporary is not as recorded
  const char* commitTarget;   // what the commit file names as the marks table
  std::size_t commitPadding;  // blank lines added to the commit file
  bool expectNew;             // both tables from after the save, else both from before
};

// In the last two cases both temporaries are intact, so the save is dropped for the commit file
// alone. The padding of 70 * 1024 = 71680 newlines exceeds the 65536 bytes of 64 KB by itself.
const RepairCase kRepairCases[] = {
    {"BothTemporariesCompleteTheSave", false, Damage::None, kMarksFile, 0, true},
    {"OneRenamedAlreadyCompletesTheOther", true, Damage::None, kMarksFile, 0, true},
    {"ATruncatedTemporaryDropsTheSave", false, Damage::Truncated, kMarksFile, 0, false},
    {"ATemporaryOfTheRightSizeButOtherBytesDropsTheSave", false, Damage::SameSizeOtherBytes,
     kMarksFile, 0, false},
    {"ACommitNamingAnotherFileIsDropped", false, Damage::None, "../marks.sml", 0, false},
    {"ACommitFileOver64KBIsNotReadAndDropped", false, Damage::None, kMarksFile, 70 * 1024, false},
};

std::string damaged(std::string bytes, Damage damage) {
  switch (damage) {
    case Damage::None:
      return bytes;
    case Damage::Truncated:
      // Leaves out the first ten bytes, so the size alone gives the damage away.
      return bytes.substr(10);
    case Damage::SameSizeOtherBytes:
      // Changes one byte in the middle and picks 'y' where an 'x' already stands, so that the
      // content differs whatever it was. The size still matches; only the checksum can tell.
      bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
      return bytes;
  }
  return bytes;
}

void PrintTo(const RepairCase& c, std::ostream* out) { *out << c.name; }

class RepairTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairTest, OpenFindsBothTablesFromBeforeOrBothFromAfter) {
  const RepairCase& c = GetParam();
  const Versions v = sampleVersions();
  TempDir temp;
  // After the first rename the categories table already has its new content and no temporary
  // exists. Its commit line is still written below, so the open has to accept the table itself as
  // proof that this half is done.
  project_test::WriteProject(temp.path(), c.catsRenamedAlready ? v.newCats : v.oldCats, v.oldMarks);
  if (!c.catsRenamedAlready) WriteBytes(temp.path() / kCatsTemp, v.newCats);
  // Only this temporary is ever damaged. When it is, the intact one for the categories must not be
  // applied either, or the tables would come from different saves.
  WriteBytes(temp.path() / kMarksTemp, damaged(v.newMarks, c.marksTemp));
  WriteBytes(temp.path() / kCommitFile, "waybook commit 2\n" +
                                            commitLine(kCatsTemp, kCategoriesFile, v.newCats) +
                                            commitLine(kMarksTemp, c.commitTarget, v.newMarks) +
                                            std::string(c.commitPadding, '\n'));

  MarksProject project;
  project.OpenProject(temp.dir());

  EXPECT_EQ(ReadBytes(temp.path() / kCategoriesFile), c.expectNew ? v.newCats : v.oldCats);
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile), c.expectNew ? v.newMarks : v.oldMarks);
  // The rows in memory match the files, so the repair has to come before the tables are read.
  EXPECT_EQ(project.CDMarks().Packet().rows.size(), c.expectNew ? 2u : 1u);
  EXPECT_EQ(FolderEntries(temp.path()), (std::vector<std::string>{kCategoriesFile, kMarksFile}));
  EXPECT_FALSE(project.RepairNote().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RepairTest, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The backups are replaced together as the tables are: a save stopped
// between their two renames is completed, so that they stay a pair.
TEST(RepairTest, AnInterruptedBackupPairIsCompleted) {
  const Versions v = sampleVersions();
  TempDir temp;
  project_test::WriteProject(temp.path(), v.newCats, v.newMarks);
  WriteBytes(temp.path() / kCategoriesBackupFile, v.newCats);  // renamed already
  WriteBytes(temp.path() / kMarksBackupFile, "from an earlier save");
  const std::string marksBackupTemp = std::string(kMarksBackupFile) + ".tmp-Qw12Er";
  WriteBytes(temp.path() / marksBackupTemp, v.newMarks);
  // The temporary named for the categories backup is never created: its rename has happened, and
  // the backup itself carries the recorded size and checksum.
  WriteBytes(temp.path() / kCommitFile,
             "waybook commit 2\n" +
                 commitLine(std::string(kCategoriesBackupFile) + ".tmp-As34Df",
                            kCategoriesBackupFile, v.newCats) +
                 commitLine(marksBackupTemp, kMarksBackupFile, v.newMarks));

  MarksProject project;
  project.OpenProject(temp.dir());

  EXPECT_EQ(ReadBytes(temp.path() / kMarksBackupFile), v.newMarks);
  EXPECT_EQ(FolderEntries(temp.path()),
            (std::vector<std::string>{kCategoriesFile, kCategoriesBackupFile, kMarksFile,
                                      kMarksBackupFile}));
}

TEST(RepairTest, TemporaryFilesOfKilledSavesAreRemovedAndNothingElse) {
  const Versions v = sampleVersions();
  TempDir temp;
  project_test::WriteProject(temp.path(), v.oldCats, v.oldMarks);
  const std::vector<std::string> stale = {kMarksTemp, "Categorymarks.~sml.tmp-a1b2c3",
                                          "marks.~sml.tmp-XXXXXX", "waybook.commit.tmp-000000"};
  // These must stay: two belong to files that are not a save's, one ending is too short, and one
  // has six characters but includes '!'.
  const std::vector<std::string> foreign = {"notes.txt.tmp-123456", "marks.sml.tmp-12",
                                            "marks.sml.tmp-12345!", "waybook.kmz.tmp-abcdef"};
  for (const auto& name : stale) WriteBytes(temp.path() / name, "x");
  for (const auto& name : foreign) WriteBytes(temp.path() / name, "x");

  MarksProject project;
  project.OpenProject(temp.dir());

  std::vector<std::string> expected = {kCategoriesFile, kMarksFile};
  expected.insert(expected.end(), foreign.begin(), foreign.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(temp.path()), expected);
  EXPECT_EQ(project.RepairNote(), "4 temporary files of interrupted saves removed.");
  EXPECT_EQ(ReadBytes(temp.path() / kMarksFile), v.oldMarks);
}

TEST(RepairTest, ASaveLeavesNoCommitFileAndFlushedBackups) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const std::string marks = ReadBytes(temp.path() / kMarksFile);
  MarksProject project;
  project.OpenProject(temp.dir());
  // Nothing was edited, yet the save still takes both backups.
  project.SaveProject();
  EXPECT_EQ(FolderEntries(temp.path()),
            (std::vector<std::string>{"Categorymarks.sml", "Categorymarks.~sml", "marks.sml",
                                      "marks.~sml"}));
  EXPECT_EQ(ReadBytes(temp.path() / "marks.~sml"), marks);
}

}  // namespace
}  // namespace waybook
