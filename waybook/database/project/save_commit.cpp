#include "database/project/save_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/project/marks_tables.h"
#include "database/project/project.h"

namespace waybook {
namespace {

constexpr std::string_view kCommitHeader = "waybook commit 2";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffix = 6;  // mkstemp's XXXXXX

// The files whose temporary files this folder may hold.
constexpr const char* kReplacedFiles[] = {kCategoriesFile, kMarksFile, kCategoriesBackupFile,
                                          kMarksBackupFile, kCommitFile};

// The files a commit replaces: the tables and their backups.
bool isTableFile(std::string_view name) {
  return name == kCategoriesFile || name == kMarksFile || name == kCategoriesBackupFile ||
         name == kMarksBackupFile;
}

// `name` is a temporary file of `target` as AtomicFileWrite and the backup
// copy make them: the target's name, ".tmp-" and six letters or digits.
bool isTemporaryOf(std::string_view name, std::string_view target) {
  if (name.size() != target.size() + kTemporaryMark.size() + kTemporarySuffix) return false;
  if (!name.starts_with(target) ||
      name.substr(target.size(), kTemporaryMark.size()) != kTemporaryMark)
    return false;
  for (char c : name.substr(name.size() - kTemporarySuffix)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

bool isTemporary(std::string_view name) {
  for (const char* target : kReplacedFiles) {
    if (isTemporaryOf(name, target)) return true;
  }
  return false;
}

// The size of a regular file, or -1 when there is none by that name.
std::intmax_t regularFileSize(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return std::intmax_t(st.st_size);
}

std::string commitText(const std::vector<CommitEntry>& entries) {
  std::string text(kCommitHeader);
  text += '\n';
  for (const CommitEntry& e : entries) {
    text += e.temporary + '\t' + e.target + '\t' + std::to_string(e.size) + '\t' +
            std::to_string(e.crc) + '\n';
  }
  return text;
}

bool isNumber(const std::string& text, std::size_t maxDigits) {
  return !text.empty() && text.size() <= maxDigits &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// A table of this folder, by its plain name, or the file one of them links
// to, by its absolute path; the temporary beside it in the same form.
bool isCommittable(const std::filesystem::path& dir, const CommitEntry& e) {
  const std::filesystem::path target(e.target);
  const std::filesystem::path temporary(e.temporary);
  if (!target.is_absolute()) {
    return !temporary.has_parent_path() && !target.has_parent_path() && isTableFile(e.target) &&
           isTemporaryOf(e.temporary, e.target);
  }
  if (temporary.parent_path() != target.parent_path() ||
      !isTemporaryOf(temporary.filename().string(), target.filename().string())) {
    return false;
  }
  for (const char* table : {kCategoriesFile, kMarksFile}) {
    std::error_code error;
    if (std::filesystem::is_symlink(dir / table, error) &&
        std::filesystem::canonical(dir / table, error) == target && !error) {
      return true;
    }
  }
  return false;
}

// The entries of a commit file; empty when the text is no commit of ours or
// names anything but temporary files of the two tables of this folder.
std::vector<CommitEntry> parseCommit(const std::filesystem::path& dir, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kCommitHeader) return {};
  std::vector<CommitEntry> entries;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
      parts.push_back(line.substr(from, tab - from));
    }
    parts.push_back(line.substr(from));
    if (parts.size() != 4 || !isNumber(parts[2], 19) || !isNumber(parts[3], 10)) return {};
    const unsigned long long crc = std::stoull(parts[3]);
    if (crc > 0xFFFFFFFFull) return {};
    CommitEntry e{parts[0], parts[1], std::stoull(parts[2]), std::uint32_t(crc)};
    if (!isCommittable(dir, e)) return {};
    entries.push_back(std::move(e));
  }
  return entries;
}

// The temporary is the file the commit recorded: its size and its CRC-32.
bool matchesEntry(const std::filesystem::path& file, const CommitEntry& e) {
  if (regularFileSize(file) != std::intmax_t(e.size)) return false;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return false;
  std::uint32_t crc = 0;
  std::uintmax_t total = 0;
  std::string buffer(1 << 16, '\0');
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    crc = Crc32(crc, std::string_view(buffer.data(), std::size_t(n)));
    total += std::uintmax_t(n);
  }
  return total == e.size && crc == e.crc;
}

void removeFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot remove file %1"),
                        {SystemErrorText(path, errno)}));
  }
}

// Completes the commit the file records, or drops it when a temporary file
// it names is not as it was written.
std::string repairCommit(const std::filesystem::path& dir) {
  const std::filesystem::path commitPath = dir / kCommitFile;
  const std::intmax_t commitSize = regularFileSize(commitPath);
  if (commitSize < 0) return {};
  // One larger than any commit of ours is not read at all.
  const std::vector<CommitEntry> entries = std::uintmax_t(commitSize) <= kMaxCommitFileSize
                                               ? parseCommit(dir, ReadFileBytes(commitPath))
                                               : std::vector<CommitEntry>{};
  bool complete = !entries.empty();
  for (const CommitEntry& e : entries) {
    // A temporary file that is gone was renamed before the save stopped.
    if (regularFileSize(dir / e.temporary) >= 0 && !matchesEntry(dir / e.temporary, e)) {
      complete = false;
    }
  }
  for (const CommitEntry& e : entries) {
    const std::filesystem::path temporary = dir / e.temporary;
    if (regularFileSize(temporary) < 0) continue;
    if (!complete) {
      removeFile(temporary);
    } else if (::rename(temporary.c_str(), (dir / e.target).c_str()) != 0) {
      throw Error(
          Message(QT_TRANSLATE_NOOP("waybook", "Cannot complete the interrupted save of %1"),
                  {SystemErrorText(dir / e.target, errno)}));
    }
  }
  SyncFolder(dir);
  removeFile(commitPath);
  SyncFolder(dir);
  return complete ? Message(QT_TRANSLATE_NOOP("waybook",
                                              "An interrupted save of both tables was completed."))
                  : Message(QT_TRANSLATE_NOOP(
                        "waybook", "An interrupted save was dropped: its files were incomplete."));
}

// Removes the temporary files of saves that were killed before their commit.
std::size_t removeStaleTemporaries(const std::filesystem::path& dir) {
  std::vector<std::string> stale;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (isTemporary(entry->d_name)) stale.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  std::size_t removed = 0;
  for (const std::string& name : stale) {
    if (regularFileSize(dir / name) < 0) continue;
    if (::unlink((dir / name).c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

ProjectFolderLock::ProjectFolderLock(const std::filesystem::path& dir, Mode mode)
    : dir_(dir), fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  Change(mode);
}

void ProjectFolderLock::Change(Mode mode) {
  if (fd_.get() < 0) return;
  const int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
  while (::flock(fd_.get(), operation) != 0 && errno == EINTR) {
  }
}

void SyncFolder(const std::filesystem::path& dir, int fd) {
  FileDescriptor own(fd < 0 ? ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
  const int folder = fd < 0 ? own.get() : fd;
  if (folder < 0) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot open folder %1"),
                        {SystemErrorText(dir, errno)}));
  }
  // Some file systems cannot flush a folder; their renames are as safe as they get.
  if (::fsync(folder) != 0 && errno != EINVAL && errno != EROFS) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write folder %1"),
                        {SystemErrorText(dir, errno)}));
  }
}

std::vector<std::string> CommitTogether(const std::filesystem::path& dir,
                                        const std::vector<CommitWrite>& writes) {
  std::vector<CommitEntry> entries;
  // Folders other than the project's that hold a table (through a link).
  std::vector<std::filesystem::path> elsewhere;
  for (const CommitWrite& w : writes) {
    AtomicFileWrite* write = w.write;
    write->Finish();
    const std::intmax_t size = regularFileSize(write->Temporary());
    if (size < 0) {
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot replace file '%1'"),
                          {write->Target().string()}));
    }
    const std::filesystem::path folder = write->Target().parent_path();
    const bool here = folder.lexically_normal() == dir.lexically_normal() ||
                      folder.lexically_normal() == dir.lexically_normal().parent_path();
    if (!here) elsewhere.push_back(folder);
    entries.push_back({here ? write->Temporary().filename().string() : write->Temporary().string(),
                       here ? write->Target().filename().string() : write->Target().string(),
                       std::uintmax_t(size), w.crc});
  }
  const std::filesystem::path commitPath = dir / kCommitFile;
  WriteFileAtomically(commitPath, commitText(entries));
  SyncFolder(dir);
  // From here on the save is decided: whatever stops it, the next open
  // completes it from the temporary files, which therefore stay.
  for (const CommitWrite& w : writes) w.write->Keep();
  for (const CommitEntry& e : entries) {
    if (::rename((dir / e.temporary).c_str(), (dir / e.target).c_str()) != 0) {
      throw Error(
          Message(QT_TRANSLATE_NOOP("waybook",
                                    "Cannot replace file %1; the save is completed when the "
                                    "project is opened again"),
                  {SystemErrorText(dir / e.target, errno)}));
    }
  }
  // Every table is in place: the save has happened, and what fails from
  // here on is told as a warning, not as a failed save.
  std::vector<std::string> warnings;
  const auto warn = [&](const Error& e) {
    warnings.push_back(Message(QT_TRANSLATE_NOOP("waybook", "saved, but %1"), {e.what()}));
  };
  for (const std::filesystem::path& folder : elsewhere) {
    try {
      SyncFolder(folder);
    } catch (const Error& e) {
      warn(e);
    }
  }
  try {
    SyncFolder(dir);
  } catch (const Error& e) {
    warn(e);
  }
  try {
    removeFile(commitPath);
    SyncFolder(dir);
  } catch (const Error& e) {
    warn(e);
  }
  return warnings;
}

std::string RepairInterruptedSave(const std::filesystem::path& dir) {
  std::string done = repairCommit(dir);
  const std::size_t removed = removeStaleTemporaries(dir);
  if (removed > 0) {
    if (!done.empty()) done += ' ';
    done += removed == 1
                ? Message(QT_TRANSLATE_NOOP("waybook",
                                            "1 temporary file of interrupted saves removed."))
                : CountMessage(QT_TRANSLATE_N_NOOP(
                                   "waybook", "%n temporary files of interrupted saves removed."),
                               static_cast<long long>(removed));
  }
  return done;
}

}  // namespace waybook
