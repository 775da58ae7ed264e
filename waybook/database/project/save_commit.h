#pragma once
// Replacing a project's two table files together. A save writes both
// temporary files completely, records the pair in a commit file, renames
// both and removes the commit file; whoever opens the folder next finds an
// interrupted save by its commit file and completes or drops it, so that the
// folder never holds one table from before a save and one from after it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "database/datapacket/file_io.h"

namespace waybook {

inline constexpr const char* kCommitFile = "waybook.commit";

// An advisory lock on a project folder, held for the object's lifetime:
// exclusive while a save replaces files or an interrupted one is repaired,
// shared while the tables are read. Folders that take no locks (some network
// file systems) are used without one.
class ProjectFolderLock {
 public:
  enum class Mode { Shared, Exclusive };
  ProjectFolderLock(const std::filesystem::path& dir, Mode mode);
  ~ProjectFolderLock() = default;
  ProjectFolderLock(const ProjectFolderLock&) = delete;
  ProjectFolderLock& operator=(const ProjectFolderLock&) = delete;

  // Changes the lock held; waits for others as the constructor does.
  void Change(Mode mode);
  const std::filesystem::path& Dir() const { return dir_; }
  // The folder, open for its lock and for flushing its entries to disk;
  // -1 when it could not be opened.
  int Descriptor() const { return fd_.get(); }

 private:
  std::filesystem::path dir_;
  FileDescriptor fd_;
};

// Flushes a folder's entries (renames, new and removed files) to disk.
// Throws Error naming the folder.
void SyncFolder(const std::filesystem::path& dir, int fd = -1);

// A commit file larger than this is no commit of ours and is not read.
inline constexpr std::uintmax_t kMaxCommitFileSize = 64 * 1024;

// One file of a commit: the temporary file that replaces `target` (both plain
// names in the project folder), the temporary's size and its CRC-32.
struct CommitEntry {
  std::string temporary;
  std::string target;
  std::uintmax_t size = 0;
  std::uint32_t crc = 0;
};

// A finished write and the CRC-32 of the bytes it wrote (see Crc32).
struct CommitWrite {
  AtomicFileWrite* write = nullptr;
  std::uint32_t crc = 0;
};

// Continues a CRC-32 (as zlib computes it; 0 to start) over more bytes
// (crc32.cpp).
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

// Replaces the targets of the finished writes together (see above). Every
// write must be finished (flushed); the caller holds the exclusive lock.
// Throws Error naming the file and the reason; a failure before the commit
// file is written leaves every target as it was, one after it leaves the
// commit for the next open to complete. Once every target is renamed the
// save has happened: what fails after that (flushing the folder, removing
// the commit file) is returned as warnings ("saved, but ...") in place of
// an error.
std::vector<std::string> CommitTogether(const std::filesystem::path& dir,
                                        const std::vector<CommitWrite>& writes);

// Completes or drops a save that was interrupted, and removes the temporary
// files that killed saves left behind. The caller holds the exclusive lock.
// Returns what it did, for the user ("" when there was nothing to do).
std::string RepairInterruptedSave(const std::filesystem::path& dir);

}  // namespace waybook
