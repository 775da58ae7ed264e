// Once both tables are renamed into place the save has happened: a folder
// flush or a removal of the commit file that fails after that is a warning,
// and the window goes on from the files it wrote (a second save neither
// merges nor adds the same marks again). The failures are injected by
// wrapping the C library's fsync, rename and unlink in this test program.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/project/save_commit.h"
#include "project_files.h"

namespace {

enum class AfterRenames { Nothing, FolderFlushFails, CommitRemovalFails };

// The fault armed by the test running now, and the table renames seen since.
AfterRenames gFault = AfterRenames::Nothing;
int gTableRenames = 0;

bool endsWith(const char* path, const char* tail) {
  const std::size_t n = std::strlen(path), m = std::strlen(tail);
  return n >= m && std::strcmp(path + n - m, tail) == 0;
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  const int result = real(from, to);
  if (result == 0 && (endsWith(to, "/Categorymarks.sml") || endsWith(to, "/marks.sml"))) {
    ++gTableRenames;
  }
  return result;
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  struct stat st {};
  if (gFault == AfterRenames::FolderFlushFails && gTableRenames >= 2 && ::fstat(fd, &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

extern "C" int unlink(const char* path) {
  static const auto real = next<int (*)(const char*)>("unlink");
  if (gFault == AfterRenames::CommitRemovalFails && gTableRenames >= 2 &&
      endsWith(path, "/waybook.commit")) {
    errno = EACCES;
    return -1;
  }
  return real(path);
}

namespace waybook {
namespace {

using project_test::ReadBytes;
using project_test::TempDir;

struct Case {
  const char* name;
  AfterRenames fault;
  const char* warning;  // found in the first warning
};

const Case kCases[] = {
    {"FolderFlushFails", AfterRenames::FolderFlushFails, "Input/output error"},
    {"CommitRemovalFails", AfterRenames::CommitRemovalFails, "waybook.commit': Permission denied"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SaveAfterCommitTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { gFault = AfterRenames::Nothing; }
};

std::size_t markCount(const TempDir& temp) {
  MarksProject project;
  project.OpenProject(temp.dir());
  return project.CDMarks().Packet().rows.size();
}

TEST_P(SaveAfterCommitTest, IsAWarningAndASecondSaveAddsNothing) {
  const Case& c = GetParam();
  TempDir temp;
  project_test::WriteSampleProject(temp.path());
  MarksProject project;
  project.OpenProject(temp.dir());
  DataTable& marks = project.CDMarks();
  for (const char* name : {"one", "two", "three"}) {
    marks.Insert();
    marks.SetAsString(marks.Field("name"), name);
    marks.Post();
  }
  const std::size_t before = markCount(temp);

  gTableRenames = 0;
  gFault = c.fault;
  const SaveReport report = project.SaveProject();
  gFault = AfterRenames::Nothing;

  ASSERT_FALSE(report.Warnings.empty());
  EXPECT_TRUE(report.Warnings[0].starts_with("saved, but ")) << report.Warnings[0];
  EXPECT_NE(report.Warnings[0].find(temp.dir()), std::string::npos) << report.Warnings[0];
  EXPECT_NE(report.Warnings[0].find(c.warning), std::string::npos) << report.Warnings[0];
  EXPECT_FALSE(project.HasUnsavedChanges());
  EXPECT_FALSE(project.TablesChangedOnDisk());
  EXPECT_EQ(markCount(temp), before + 3);

  const SaveReport second = project.SaveProject();
  EXPECT_FALSE(second.Merged);
  EXPECT_TRUE(second.Warnings.empty());
  EXPECT_EQ(markCount(temp), before + 3);
  EXPECT_FALSE(std::filesystem::exists(temp.path() / kCommitFile));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAfterCommitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace waybook
