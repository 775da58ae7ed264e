// Saving a project: backups first, then both tables written completely and
// put in place together, and only then their change logs merged, so that a
// failed save loses no edit.

#include <optional>

#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/project/project_backup.h"
#include "database/project/save_commit.h"

namespace waybook {
namespace {

void makeBackup(const std::string& dir, const char* fileName, const char* backupName) {
  try {
    CopyFileAtomically(dir + fileName, dir + backupName);
  } catch (const Error& e) {
    throw BackupError(e.what());
  }
}

void checkOpen(const DataTable& table) {
  if (!table.Active()) throw Error(table.Name() + ": " + kClosedDataset);
}

// Writes the table as a saved file (changes merged) to a temporary file
// beside `file`; the write replaces `file` when committed.
void prepareWrite(std::optional<AtomicFileWrite>& write, const DataTable& table,
                  const std::filesystem::path& file) {
  try {
    write.emplace(file);
    table.WriteXml(XmlWriteMode::Merged, [&](std::string_view piece) { write->Append(piece); });
    write->Finish();
  } catch (const Error& e) {
    throw Error(table.Name() + ": " + e.what());
  }
}

}  // namespace

// A table may be written only to the file it was read from: after an open
// that failed part way, the tables can still hold another directory's data.
void MarksProject::checkTableOrigin(const DataTable& table, const std::filesystem::path& origin,
                                    const char* fileName) const {
  if (!table.Active()) return;
  const std::filesystem::path target = FProjectDir + fileName;
  const std::filesystem::path& source = table.SourceFile().empty() ? origin : table.SourceFile();
  if (source == target) return;
  throw Error(
      table.Name() + ": Cannot save the table to '" + target.string() + "': it holds the data of " +
      (source.empty() ? std::string("no file of this project") : "'" + source.string() + "'"));
}

SaveReport MarksProject::SaveProject(SaveMode mode) {
  if (FProjectDir.empty()) checkOpen(cats_);
  checkTableOrigin(cats_, catsOrigin_, kCategoriesFile);
  checkTableOrigin(marks_, marksOrigin_, kMarksFile);

  std::optional<ProjectFolderLock> ownLock;
  if (heldLock_ == nullptr || heldLock_->Dir() != std::filesystem::path(FProjectDir)) {
    ownLock.emplace(FProjectDir, ProjectFolderLock::Mode::Exclusive);
  }
  RepairInterruptedSave(FProjectDir);
  SaveReport report;
  const FileStamp catsOnDisk = FileStamp::Of(FProjectDir + kCategoriesFile);
  const FileStamp marksOnDisk = FileStamp::Of(FProjectDir + kMarksFile);
  // A file that is gone is reported by its backup copy below.
  const bool changed = (cats_.Active() && catsOnDisk != catsStamp_) ||
                       (marks_.Active() && marksOnDisk != marksStamp_);
  if (mode == SaveMode::MergeChanges && changed && catsOnDisk.size >= 0 && marksOnDisk.size >= 0) {
    checkOpen(cats_);
    checkOpen(marks_);
    mergeWithDisk(report, catsOnDisk, marksOnDisk);
  }

  makeBackup(FProjectDir, kCategoriesFile, kCategoriesBackupFile);
  makeBackup(FProjectDir, kMarksFile, kMarksBackupFile);

  checkOpen(cats_);
  checkOpen(marks_);
  cats_.CheckBrowseMode();
  marks_.CheckBrowseMode();

  std::optional<AtomicFileWrite> catsWrite;
  std::optional<AtomicFileWrite> marksWrite;
  prepareWrite(catsWrite, cats_, FProjectDir + kCategoriesFile);
  prepareWrite(marksWrite, marks_, FProjectDir + kMarksFile);
  CommitTogether(FProjectDir, {&*catsWrite, &*marksWrite});
  catsStamp_ = FileStamp::Of(FProjectDir + kCategoriesFile);
  marksStamp_ = FileStamp::Of(FProjectDir + kMarksFile);

  cats_.MergeChangeLog();
  marks_.MergeChangeLog();
  return report;
}

}  // namespace waybook
