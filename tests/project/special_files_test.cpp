// Opening a project whose table files are not regular files: a FIFO, a link
// to a device, or a table too large for memory. The open ends with an error
// naming the file; nothing waits and nothing is written. (Icons that are no
// regular files are passed over with a warning: see open_project_test.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "database/datapacket/error.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "project_files.h"

namespace waybook {
namespace {

using project_test::TempDir;

enum class TKind { fifo, linkToDevZero, linkToFifo };

void MakeSpecial(const std::filesystem::path& path, TKind kind, const TempDir& temp) {
  std::filesystem::remove(path);
  switch (kind) {
    case TKind::fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
      break;
    case TKind::linkToDevZero:
      std::filesystem::create_symlink("/dev/zero", path);
      break;
    case TKind::linkToFifo:
      ASSERT_EQ(::mkfifo((temp.path() / "elsewhere").c_str(), 0600), 0);
      std::filesystem::create_symlink(temp.path() / "elsewhere", path);
      break;
  }
}

TEST(SpecialFilesTest, TablesThatAreNotRegularFilesAreRefused) {
  const struct {
    const char* what;
    std::string file;  // relative to the project folder
    TKind kind;
  } cases[] = {
      {"marks table as a FIFO", kMarksFile, TKind::fifo},
      {"marks table linked to /dev/zero", kMarksFile, TKind::linkToDevZero},
      {"categories table as a FIFO", kCategoriesFile, TKind::fifo},
      {"categories table linked to a FIFO", kCategoriesFile, TKind::linkToFifo},
  };
  for (const auto& c : cases) {
    TempDir temp;
    const std::filesystem::path dir = temp.path() / "project";
    std::filesystem::create_directories(dir / "MarksIcons");
    project_test::WriteSampleProject(dir);
    MakeSpecial(dir / c.file, c.kind, temp);
    const std::vector<std::string> before = project_test::FolderEntries(dir);
    MarksProject project;
    try {
      project.OpenProject(dir.string());
      ADD_FAILURE() << c.what << ": opened";
    } catch (const Error& e) {
      EXPECT_NE(
          std::string(e.what()).find("'" + (dir / c.file).string() + "': it is not a regular file"),
          std::string::npos)
          << c.what << ": " << e.what();
    }
    EXPECT_EQ(project_test::FolderEntries(dir), before) << c.what;
  }
}

TEST(SpecialFilesTest, ATableTooLargeForMemoryIsReportedWithItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under AddressSanitizer a failed allocation ends the process";
#endif
  std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
  int mode = 0;
  if (overcommit >> mode && mode == 1) {
    GTEST_SKIP() << "vm.overcommit_memory is 1: an 8 TiB allocation would not fail";
  }
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  const std::filesystem::path marks = temp.path() / kMarksFile;
  constexpr off_t kSize = off_t{1} << 43;  // sparse: takes no disk space
  if (::truncate(marks.c_str(), kSize) != 0) {
    GTEST_SKIP() << "the file system holds no sparse file of 8 TiB";
  }
  MarksProject project;
  try {
    project.OpenProject(temp.path().string());
    FAIL() << "opened";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Not enough memory to read '" + marks.string() +
                                         "' (8796093022208 bytes)"),
              std::string::npos)
        << e.what();
  }
  // An open that fails takes nothing of the folder.
  EXPECT_FALSE(project.CDCats().Active());
  EXPECT_FALSE(project.CDMarks().Active());
}

}  // namespace
}  // namespace waybook
