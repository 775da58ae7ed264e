#pragma once
// A marks project: the categories and marks tables of one directory, the
// icons of its "MarksIcons" folder, and opening, saving and reindexing it.
// A window holds one of these and shows the errors its operations raise.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/datapacket/error.h"
#include "database/project/file_stamp.h"
#include "database/project/project_icons.h"
#include "database/project/save_commit.h"
#include "database/project/table_backup.h"
#include "database/table/data_table.h"

namespace waybook {

inline constexpr const char* kCategoriesBackupFile = "Categorymarks.~sml";
inline constexpr const char* kMarksBackupFile = "marks.~sml";
inline constexpr const char* kBackupErrorMessage =
    QT_TRANSLATE_NOOP("waybook", "Create Backup File Error");
inline constexpr const char* kNoProjectCaption = QT_TRANSLATE_NOOP("waybook", "Edit Marks");
inline constexpr const char* kProjectCaptionPrefix = QT_TRANSLATE_NOOP("waybook", "Project :");

// A backup copy could not be made, so nothing was saved. The message is
// "Create Backup File Error", which the window shows in a plain message box;
// Detail() names the file and the reason.
class BackupError : public Error {
 public:
  explicit BackupError(std::string detail)
      : Error(kBackupErrorMessage), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// The tables changed on disk since they were read, and this window's changes
// cannot be merged into them (a table is unreadable, or its fields changed).
// Nothing was written; the window may save over them (SaveMode::Overwrite),
// which puts the other version into the backups.
class SaveConflictError : public Error {
 public:
  using Error::Error;
};

// A table file has other names (hard links). A save writes a new file in its
// place, so its other names would keep the old content: nothing was written,
// and the save may be asked again with SaveLinks::Break.
class HardLinkError : public Error {
 public:
  using Error::Error;
};

enum class SaveLinks {
  Keep,   // a table with other names (hard links) stops the save (HardLinkError)
  Break,  // such a table is replaced all the same; its other names keep the old content
};

enum class SaveMode {
  MergeChanges,  // tables changed on disk get this window's pending changes replayed onto them
  Overwrite,     // this window's tables replace what is on disk
};

struct SaveReport {
  // The tables had changed on disk: this window's changes were merged into them.
  bool Merged = false;
  // Records both sides had changed, where this window's values were kept:
  // "category \"<name>\"" or "mark \"<name>\"", in table text.
  std::vector<std::string> Conflicts;
  // Categories deleted here that were kept because marks were added to them
  // elsewhere meanwhile: "category \"<name>\"", in table text.
  std::vector<std::string> KeptCategories;
  // The save happened, but something after it failed (flushing the folder,
  // removing the commit file): "saved, but ..." with the file and the reason.
  std::vector<std::string> Warnings;
};

// The absolute form of a project directory path, relative parts resolved
// against the current directory, ending with exactly one separator.
std::string ProjectDirFromPath(std::string_view path);

class MarksProject {
 public:
  MarksProject();
  MarksProject(const MarksProject&) = delete;
  MarksProject& operator=(const MarksProject&) = delete;

  DataTable& CDCats() { return cats_; }
  DataTable& CDMarks() { return marks_; }
  const DataTable& CDCats() const { return cats_; }
  const DataTable& CDMarks() const { return marks_; }

  // The open project's directory, ending with one separator; empty until
  // the first open. In the file system's encoding.
  const std::string& ProjectDir() const { return FProjectDir; }
  const IconImageList& IconImages() const { return FIconImages; }
  // "Project :" and the project directory; "Edit Marks" while none is open.
  std::string Caption() const;

  // Opens a directory as the project: both tables are read and their fields
  // checked, then the icons are loaded, and only then do the directory, the
  // caption, the tables and the icons change. An open that fails throws and
  // leaves all of them (and the pending changes) as they were.
  void OpenProject(std::string_view path);

  // Takes the folder's exclusive lock (see ProjectFolderLock) and holds it
  // until ReleaseFolderLock or the project's end. Opens and saves of that
  // folder use it in place of taking their own, so that a batch run reads and
  // writes the tables with no other save in between.
  void HoldFolderLock(std::string_view path);
  void ReleaseFolderLock() { heldLock_.reset(); }
  // Refills the icon list from `dir` + "MarksIcons". An icon file that
  // cannot be loaded is passed over (its marks show no icon) with a warning
  // in OpenWarnings(); the warnings of an earlier load are dropped.
  void LoadIconImages(const std::string& dir);
  // What the last open (or icon load) passed over, one message each, naming
  // the file and the reason, as the errors do.
  const std::vector<std::string>& OpenWarnings() const { return openWarnings_; }

  // Backs up both table files, writes both tables and only then settles
  // their changes. On any failure no table file is half written and every
  // change still counts. Throws BackupError when a backup cannot be made.
  // Both files are replaced together (see save_commit.h). When another
  // program changed the tables since they were read, this window's pending
  // changes are first replayed onto the tables as they are now (see
  // table_merge.h), or SaveConflictError is thrown when that cannot be done.
  // A table that has other names (hard links) stops the save with
  // HardLinkError unless `links` is SaveLinks::Break. Each table written
  // keeps the owner, group and mode of the file it replaces where this user
  // may set them; backups are never more open than their table.
  SaveReport SaveProject(SaveMode mode = SaveMode::MergeChanges, SaveLinks links = SaveLinks::Keep);
  // Either table file is no longer the version this project read or wrote.
  bool TablesChangedOnDisk() const;
  // What the last open did about a save that had been interrupted ("" for nothing).
  const std::string& RepairNote() const { return repairNote_; }
  // Either table has a pending change.
  bool HasUnsavedChanges() const { return cats_.ChangeCount() >= 1 || marks_.ChangeCount() >= 1; }

  // Renumbers the marks from 0 in storage order; see reindex.h.
  void ReindexMarks();

 private:
  void checkTableOrigin(const DataTable& table, const std::filesystem::path& origin,
                        const char* fileName) const;
  // Replays the pending changes onto the tables as they are on disk; the
  // tables then hold the result.
  void mergeWithDisk(SaveReport& report, const FileStamp& catsOnDisk, const FileStamp& marksOnDisk);

  std::string FProjectDir;
  IconImageList FIconImages;
  DataTable cats_{"CDCats"};
  DataTable marks_{"CDMarks"};
  // The file each table was read from. Kept here because reindexing gives
  // the marks table its data anew from text, which the table does not
  // remember as coming from a file.
  std::filesystem::path catsOrigin_;
  std::filesystem::path marksOrigin_;
  // The versions of the two files the tables hold (read or last written).
  FileStamp catsStamp_;
  FileStamp marksStamp_;
  // The CRC-32 of each file as the last save wrote it, for its next backup.
  KnownCrc catsCrc_;
  KnownCrc marksCrc_;
  std::string repairNote_;
  // The marks were renumbered here since they were read or last saved: a
  // merge cannot carry that over, and asks.
  bool marksReindexed_ = false;
  std::unique_ptr<ProjectFolderLock> heldLock_;
  std::vector<std::string> openWarnings_;
};

}  // namespace waybook
