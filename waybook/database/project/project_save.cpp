// Saving a project: backups first, then both tables written completely and
// put in place together, and only then their change logs merged, so that a
// failed save loses no edit.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <optional>

#include "database/datapacket/file_io.h"
#include "database/datapacket/message_text.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/project/save_commit.h"
#include "database/project/table_backup.h"

namespace waybook {
namespace {

// Refuses to replace a table file that has other names, unless allowed. Its
// backup is no other name of the user's: a save that stopped after taking
// the backups leaves the table file also named as its backup.
void checkHardLinks(const std::filesystem::path& file, const std::filesystem::path& backup,
                    SaveLinks links) {
  struct stat st {};
  if (links == SaveLinks::Break || ::stat(file.c_str(), &st) != 0) return;
  const nlink_t others = st.st_nlink - 1 - (IsAlsoNamed(file, backup) ? 1 : 0);
  if (!S_ISREG(st.st_mode) || others == 0) return;
  throw HardLinkError(Message(
      QT_TRANSLATE_NOOP("waybook",
                        "'%1' has %2 other name(s) (hard links): saving writes a new file in "
                        "its place, and its other names keep the old content"),
      {file.string(), std::to_string(others)}));
}

// Gives the temporary file the owner and group of the file it replaces: the
// owner where this user may set it, else the group alone where allowed.
void keepOwner(const AtomicFileWrite& write) {
  struct stat st {};
  if (::stat(write.Target().c_str(), &st) != 0) return;
  const char* temporary = write.Temporary().c_str();
  if (::chown(temporary, st.st_uid, st.st_gid) != 0) ::chown(temporary, uid_t(-1), st.st_gid);
}

// The file a table is written to: the table itself, or the file it links to,
// so that a linked table is replaced where it lives and the link stays.
std::filesystem::path writeTarget(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_symlink(file, error)) return file;
  const std::filesystem::path target = std::filesystem::canonical(file, error);
  if (error) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file '%1': %2"),
                        {file.string(), error.message()}));
  }
  return target;
}

void checkOpen(const DataTable& table) {
  if (!table.Active()) throw Error(table.Name() + ": " + kClosedDataset);
}

// Writes the table as a saved file (changes merged) to a temporary file
// beside `file`; the write replaces `file` when committed. Returns the
// CRC-32 of what was written.
std::uint32_t prepareWrite(std::optional<AtomicFileWrite>& write, const DataTable& table,
                           const std::filesystem::path& file) {
  try {
    std::uint32_t crc = 0;
    write.emplace(file);
    keepOwner(*write);
    table.WriteXml(XmlWriteMode::Merged, [&](std::string_view piece) {
      write->Append(piece);
      crc = Crc32(crc, piece);
    });
    write->Finish();
    return crc;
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
  throw Error(Message(
      QT_TRANSLATE_NOOP("waybook", "%1: Cannot save the table to '%2': it holds the data of %3"),
      {table.Name(), target.string(),
       source.empty() ? Message(QT_TRANSLATE_NOOP("waybook", "no file of this project"))
                      : "'" + source.string() + "'"}));
}

SaveReport MarksProject::SaveProject(SaveMode mode, SaveLinks links) {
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

  checkHardLinks(FProjectDir + kCategoriesFile, FProjectDir + kCategoriesBackupFile, links);
  checkHardLinks(FProjectDir + kMarksFile, FProjectDir + kMarksBackupFile, links);
  {
    // The two backups are replaced together, as the tables are: they are
    // always a pair from one save. A backup taken as a new name of its
    // table changes the table file's change time, not its version.
    const FileStamp catsBefore = FileStamp::Of(FProjectDir + kCategoriesFile);
    const FileStamp marksBefore = FileStamp::Of(FProjectDir + kMarksFile);
    std::optional<AtomicFileWrite> catsBackup;
    std::optional<AtomicFileWrite> marksBackup;
    const std::uint32_t catsCrc = PrepareBackup(catsBackup, FProjectDir + kCategoriesFile,
                                                FProjectDir + kCategoriesBackupFile, catsCrc_);
    const std::uint32_t marksCrc = PrepareBackup(marksBackup, FProjectDir + kMarksFile,
                                                 FProjectDir + kMarksBackupFile, marksCrc_);
    try {
      for (std::string& warning :
           CommitTogether(FProjectDir, {{&*catsBackup, catsCrc}, {&*marksBackup, marksCrc}})) {
        report.Warnings.push_back(std::move(warning));
      }
    } catch (const Error& e) {
      throw BackupError(e.what());
    }
    if (catsStamp_ == catsBefore) catsStamp_ = FileStamp::Of(FProjectDir + kCategoriesFile);
    if (marksStamp_ == marksBefore) marksStamp_ = FileStamp::Of(FProjectDir + kMarksFile);
  }

  checkOpen(cats_);
  checkOpen(marks_);
  cats_.CheckBrowseMode();
  marks_.CheckBrowseMode();

  std::optional<AtomicFileWrite> catsWrite;
  std::optional<AtomicFileWrite> marksWrite;
  const std::uint32_t catsCrc =
      prepareWrite(catsWrite, cats_, writeTarget(FProjectDir + kCategoriesFile));
  const std::uint32_t marksCrc =
      prepareWrite(marksWrite, marks_, writeTarget(FProjectDir + kMarksFile));
  for (std::string& warning :
       CommitTogether(FProjectDir, {{&*catsWrite, catsCrc}, {&*marksWrite, marksCrc}})) {
    report.Warnings.push_back(std::move(warning));
  }
  catsStamp_ = FileStamp::Of(FProjectDir + kCategoriesFile);
  marksStamp_ = FileStamp::Of(FProjectDir + kMarksFile);
  // What was written is what the next save's backups are made of.
  catsCrc_ = {catsStamp_, catsCrc};
  marksCrc_ = {marksStamp_, marksCrc};

  cats_.MergeChangeLog();
  marks_.MergeChangeLog();
  marksReindexed_ = false;
  return report;
}

}  // namespace waybook
