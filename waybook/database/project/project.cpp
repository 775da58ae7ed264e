#include "database/project/project.h"

#include <system_error>

#include "database/project/marks_tables.h"
#include "database/project/reindex.h"
#include "database/project/save_commit.h"

namespace waybook {

std::string ProjectDirFromPath(std::string_view path) {
  std::string text(path);
  text += std::filesystem::path::preferred_separator;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(text, error);
  if (error) {
    throw Error("Cannot open the project directory '" + std::string(path) +
                "': " + error.message());
  }
  std::string dir = absolute.lexically_normal().string();
  if (dir.empty() || dir.back() != std::filesystem::path::preferred_separator) {
    dir += std::filesystem::path::preferred_separator;
  }
  return dir;
}

MarksProject::MarksProject() {
  ConfigureCategoriesTable(cats_);
  ConfigureMarksTable(marks_, cats_);
}

std::string MarksProject::Caption() const {
  if (FProjectDir.empty()) return kNoProjectCaption;
  return kProjectCaptionPrefix + FProjectDir;
}

void MarksProject::OpenProject(std::string_view path) {
  FProjectDir = ProjectDirFromPath(path);
  repairNote_.clear();
  LoadIconImages(FProjectDir);

  // No save of another window may replace the files while they are read,
  // and a save that was interrupted is completed or dropped first.
  ProjectFolderLock lock(FProjectDir, ProjectFolderLock::Mode::Exclusive);
  if (lock.Descriptor() >= 0) {
    try {
      repairNote_ = RepairInterruptedSave(FProjectDir);
    } catch (const Error&) {
      // A folder we may not write to: its tables are read as they are.
    }
    lock.Change(ProjectFolderLock::Mode::Shared);
  }

  const std::filesystem::path catsFile = FProjectDir + kCategoriesFile;
  catsOrigin_.clear();
  catsStamp_ = FileStamp::Of(catsFile);
  cats_.LoadFromFile(catsFile);
  catsOrigin_ = catsFile;

  const std::filesystem::path marksFile = FProjectDir + kMarksFile;
  marksOrigin_.clear();
  marksStamp_ = FileStamp::Of(marksFile);
  marks_.LoadFromFile(marksFile);
  marksOrigin_ = marksFile;
}

bool MarksProject::TablesChangedOnDisk() const {
  if (FProjectDir.empty()) return false;
  return (cats_.Active() && FileStamp::Of(FProjectDir + kCategoriesFile) != catsStamp_) ||
         (marks_.Active() && FileStamp::Of(FProjectDir + kMarksFile) != marksStamp_);
}

void MarksProject::LoadIconImages(const std::string& dir) {
  FIconImages.Clear();
  openWarnings_.clear();
  for (const auto& file : ListIconFiles(std::filesystem::path(dir) / kIconFolder)) {
    // One file that is no picture must not keep the whole project shut.
    try {
      FIconImages.Append(IconNameOf(file), LoadPngImage(file));
    } catch (const Error& e) {
      openWarnings_.push_back(e.what());
    }
  }
}

void MarksProject::ReindexMarks() { waybook::ReindexMarks(marks_); }

}  // namespace waybook
