#pragma once
// Reading whole files and replacing files safely.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "database/datapacket/error.h"
#include "memory/huge_page_region.h"

namespace waybook {

// Closes a file descriptor on every path out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Thrown for a path that is neither a regular file (after following links)
// nor a folder: a FIFO, a device, a socket.
class NotRegularFileError : public Error {
 public:
  explicit NotRegularFileError(const std::filesystem::path& path);
};

// The whole file. Throws Error naming the file and the system's reason,
// NotRegularFileError for a FIFO or a device (which is never read or waited
// on), and "Not enough memory to read '<file>' (<size> bytes)" when the
// bytes do not fit in memory.
std::string ReadFileBytes(const std::filesystem::path& path);

// A file read into one buffer in steps, as its reader asks for more. The
// pages of the parts the reader is done with are moved ahead to take the
// parts still to come, so that a large file passes through few fresh pages
// (each of which the system must clear). Opening and reading errors are
// those of ReadFileBytes.
class FileWindow {
 public:
  static constexpr std::size_t kStep = HugePageRegion::kHugePageSize;

  // `step`, a multiple of the page size, is for tests.
  explicit FileWindow(const std::filesystem::path& path, std::size_t step = kStep);
  // A window over the same open file from `from` on: Text() begins there.
  FileWindow(const FileWindow& file, std::size_t from);
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  // The bytes read so far, from the start of the window (of the file, but
  // for a window from an offset). The place may change when the file grew
  // after it was opened.
  std::string_view Text() const { return {region_.Data(), size_}; }
  bool AtEnd() const { return atEnd_; }
  // The file's size when it was opened.
  std::size_t FileSize() const { return from_ + fileSize_; }
  // Reads the next step (no more at the end of the file); gives Text().
  std::string_view More();
  // Reads the rest of the file.
  void ReadAll();
  // The reader will not look at the bytes before `offset` again.
  void DoneBefore(std::size_t offset);

 private:
  // Maps the region for the rest of the file and reads the first step.
  void start();
  void makeRoom(std::size_t bytes);

  std::filesystem::path path_;
  std::size_t step_;
  std::size_t fileSize_ = 0;  // from from_ on; before fd_: the open sets it
  FileDescriptor fd_;
  std::size_t from_ = 0;
  HugePageRegion region_;
  std::size_t size_ = 0;
  bool atEnd_ = false;
  std::size_t doneBlocks_ = 0;  // blocks before this one are given away
  std::size_t aheadBlock_ = 0;  // the next block to take a page given away
};

// Writes `data` to a temporary file in the target's folder, flushes it to
// disk and renames it over the target, so that the target is either the old
// file or the complete new one. A target whose write permissions are all
// cleared is not replaced. Throws Error naming the file and the reason; the
// temporary file is removed on every failure.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view data);

// The same in steps, for writing a file in pieces and for replacing several
// files together: the constructor creates the temporary file, Append writes
// to it (and starts writing it to disk, so that the final flush waits
// little), Finish flushes and closes it, Commit renames it over the target.
// Destroying an uncommitted write removes its temporary file.
class AtomicFileWrite {
 public:
  explicit AtomicFileWrite(const std::filesystem::path& target);
  // Writes the whole file and finishes it.
  AtomicFileWrite(const std::filesystem::path& target, std::string_view data);
  // Takes `temporary`, a finished file beside the target that the caller
  // made (a new name of a file already on disk), as this write's temporary.
  struct Finished {
    std::filesystem::path temporary;
  };
  AtomicFileWrite(const std::filesystem::path& target, Finished finished);
  ~AtomicFileWrite();
  AtomicFileWrite(const AtomicFileWrite&) = delete;
  AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

  void Append(std::string_view data);
  void Finish();
  void Commit();

  // For replacing several files together, where the caller renames:
  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& Temporary() const { return temp_; }
  // The temporary file now stands in the target's place.
  void Renamed() { committed_ = true; }
  // The temporary file stays for a later repair to complete the replacement.
  void Keep() { temp_.clear(); }

 private:
  [[noreturn]] void fail(int error);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  unsigned mode_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t flushedTo_ = 0;
  bool committed_ = false;
};

// "<path>: <reason>" for the current errno.
std::string SystemErrorText(const std::filesystem::path& path, int error);

}  // namespace waybook
