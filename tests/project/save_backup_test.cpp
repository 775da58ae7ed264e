// A save's backups are the table files as they were: new names of those very
// files where the file system takes hard links (no byte copied), copies where
// it does not; either way the pair holds both tables from before the save.
// The checksums that let an interrupted save be completed are those of the
// bytes on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>

#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/project/save_commit.h"
#include "database/project/table_backup.h"
#include "project_files.h"
#include "save_faults.h"

namespace waybook {
namespace {

using project_test::ReadBytes;
using project_test::TempDir;
using project_test::WriteBytes;

ino_t inodeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

void renameFirstMark(MarksProject& project, const std::string& name) {
  DataTable& marks = project.CDMarks();
  marks.First();
  marks.Edit();
  marks.SetAsString(marks.Field("name"), name);
  marks.Post();
}

TEST(SaveBackupTest, BackupsAreTheTableFilesFromBeforeEachSave) {
  const struct {
    const char* name;
    bool hardLinks;
  } cases[] = {{"hard links", true}, {"no hard links", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    project_test::WriteSampleProject(temp.path());
    MarksProject window;
    window.OpenProject(temp.dir());
    // Two saves: the first backs up files this window read, the second the
    // files the first wrote.
    for (const char* name : {"First", "Second"}) {
      SCOPED_TRACE(name);
      const std::string cats = ReadBytes(temp.path() / kCategoriesFile);
      const std::string marks = ReadBytes(temp.path() / kMarksFile);
      const ino_t catsFile = inodeOf(temp.path() / kCategoriesFile);
      const ino_t marksFile = inodeOf(temp.path() / kMarksFile);
      renameFirstMark(window, name);
      if (c.hardLinks) {
        window.SaveProject();
      } else if (!project_test::RunWithoutHardLinks([&] { window.SaveProject(); })) {
        GTEST_SKIP() << "needs to refuse hard links, and this system cannot filter its calls";
      }
      EXPECT_EQ(ReadBytes(temp.path() / kCategoriesBackupFile), cats);
      EXPECT_EQ(ReadBytes(temp.path() / kMarksBackupFile), marks);
      EXPECT_EQ(inodeOf(temp.path() / kCategoriesBackupFile) == catsFile, c.hardLinks);
      EXPECT_EQ(inodeOf(temp.path() / kMarksBackupFile) == marksFile, c.hardLinks);
      EXPECT_NE(ReadBytes(temp.path() / kMarksFile).find(name), std::string::npos);
      EXPECT_EQ(project_test::FolderEntries(temp.path()),
                (std::vector<std::string>{"Categorymarks.sml", "Categorymarks.~sml", "marks.sml",
                                          "marks.~sml"}));
      EXPECT_FALSE(window.TablesChangedOnDisk());
    }
  }
}

// A save stopped after its backups were taken leaves each table file also
// named as its backup: the next save neither takes that for a name of the
// user's nor loses the backups.
TEST(SaveBackupTest, ATableAlsoNamedAsItsBackupIsSavedAsUsual) {
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const std::string marks = ReadBytes(temp.path() / kMarksFile);
  for (const auto& [table, backup] : {std::pair{kCategoriesFile, kCategoriesBackupFile},
                                      std::pair{kMarksFile, kMarksBackupFile}}) {
    std::filesystem::create_hard_link(temp.path() / table, temp.path() / backup);
  }
  MarksProject window;
  window.OpenProject(temp.dir());
  renameFirstMark(window, "Edited");

  window.SaveProject();

  EXPECT_EQ(ReadBytes(temp.path() / kMarksBackupFile), marks);
  EXPECT_NE(ReadBytes(temp.path() / kMarksFile).find("Edited"), std::string::npos);
  EXPECT_NE(inodeOf(temp.path() / kMarksFile), inodeOf(temp.path() / kMarksBackupFile));
  EXPECT_EQ(project_test::FolderEntries(temp.path()),
            (std::vector<std::string>{"Categorymarks.sml", "Categorymarks.~sml", "marks.sml",
                                      "marks.~sml"}));
}

// The checksum a backup is committed with is that of the table's bytes: one
// known from the save that wrote them holds only while the file is that version.
TEST(SaveBackupTest, ABackupsChecksumIsThatOfTheBytesOnDisk) {
  TempDir temp;
  const std::filesystem::path table = temp.path() / kMarksFile;
  const std::filesystem::path backup = temp.path() / kMarksBackupFile;
  WriteBytes(table, "as the save wrote it");
  const KnownCrc known{FileStamp::Of(table), Crc32(0, "as the save wrote it")};
  const struct {
    const char* name;
    const char* rewrite;  // nullptr: the file stays as the save wrote it
    KnownCrc known;
  } cases[] = {{"unknown", nullptr, KnownCrc{}},
               {"known", nullptr, known},
               {"rewritten since", "rewritten by another program", known}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rewrite != nullptr) WriteBytes(table, c.rewrite);
    std::optional<AtomicFileWrite> write;
    const std::uint32_t crc = PrepareBackup(write, table, backup, c.known);
    EXPECT_EQ(crc, Crc32(0, ReadBytes(table)));
    EXPECT_EQ(ReadBytes(write->Temporary()), ReadBytes(table));
  }
}

// Bit by bit, as the checksum is defined.
std::uint32_t plainCrc32(std::uint32_t crc, std::string_view bytes) {
  crc = ~crc;
  for (const char c : bytes) {
    crc ^= std::uint8_t(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(SaveBackupTest, Crc32IsTheStandardChecksumForAnyLengthPlaceAndStart) {
  std::mt19937 random(7);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = char(random());
  for (const std::size_t length : {0, 1, 15, 16, 63, 64, 255, 256, 257, 320, 1000, 4096, 65537}) {
    for (const std::size_t offset : {0, 1, 7, 16, 33}) {
      for (const std::uint32_t start : {0u, 1u, 0xFFFFFFFFu, 0x12345678u}) {
        const std::string_view piece(bytes.data() + offset, length);
        ASSERT_EQ(Crc32(start, piece), plainCrc32(start, piece))
            << length << " bytes at " << offset << " from " << start;
      }
    }
  }
  // In pieces as in one.
  EXPECT_EQ(Crc32(Crc32(0, std::string_view(bytes).substr(0, 1000)),
                  std::string_view(bytes).substr(1000)),
            Crc32(0, bytes));
}

}  // namespace
}  // namespace waybook
