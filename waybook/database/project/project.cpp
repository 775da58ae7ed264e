#include "database/project/project.h"

#include <optional>
#include <system_error>

#include "database/datapacket/message_text.h"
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
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot open the project directory '%1': %2"),
                        {path, error.message()}));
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
  if (FProjectDir.empty()) return Message(kNoProjectCaption);
  return Message(kProjectCaptionPrefix) + FProjectDir;
}

void MarksProject::OpenProject(std::string_view path) {
  // Nothing of the project open now changes until the new one has been read
  // whole: a failed open leaves the directory, the tables with their pending
  // changes and the icons as they were.
  const std::string dir = ProjectDirFromPath(path);
  const std::filesystem::path catsFile = dir + kCategoriesFile;
  const std::filesystem::path marksFile = dir + kMarksFile;
  std::string repairNote;
  Datapacket catsPacket;
  Datapacket marksPacket;
  FileStamp catsStamp;
  FileStamp marksStamp;
  {
    // No save of another window may replace the files while they are read,
    // and a save that was interrupted is completed or dropped first. A batch
    // run that holds the folder already reads under its own lock.
    std::optional<ProjectFolderLock> ownLock;
    if (heldLock_ == nullptr || heldLock_->Dir() != std::filesystem::path(dir)) {
      ownLock.emplace(dir, ProjectFolderLock::Mode::Exclusive);
    }
    ProjectFolderLock& lock = ownLock ? *ownLock : *heldLock_;
    if (lock.Descriptor() >= 0) {
      try {
        repairNote = RepairInterruptedSave(dir);
      } catch (const Error&) {
        // A folder we may not write to: its tables are read as they are.
      }
      if (ownLock) lock.Change(ProjectFolderLock::Mode::Shared);
    }
    catsStamp = FileStamp::Of(catsFile);
    catsPacket = cats_.ReadFile(catsFile);
    cats_.CheckFields(catsPacket);
    marksStamp = FileStamp::Of(marksFile);
    marksPacket = marks_.ReadFile(marksFile);
    marks_.CheckFields(marksPacket);
  }

  IconImageList previousIcons = std::move(FIconImages);
  try {
    LoadIconImages(dir);
  } catch (...) {
    FIconImages = std::move(previousIcons);
    throw;
  }

  FProjectDir = dir;
  repairNote_ = std::move(repairNote);
  marksReindexed_ = false;
  catsOrigin_.clear();
  marksOrigin_.clear();
  catsStamp_ = catsStamp;
  cats_.Open(std::move(catsPacket), catsFile);
  catsOrigin_ = catsFile;
  marksStamp_ = marksStamp;
  marks_.Open(std::move(marksPacket), marksFile);
  marksOrigin_ = marksFile;
}

void MarksProject::HoldFolderLock(std::string_view path) {
  heldLock_.reset();
  heldLock_ = std::make_unique<ProjectFolderLock>(ProjectDirFromPath(path),
                                                  ProjectFolderLock::Mode::Exclusive);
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

void MarksProject::ReindexMarks() {
  waybook::ReindexMarks(marks_);
  marksReindexed_ = true;
}

}  // namespace waybook
