/*
 * Reads whole regular files into memory, and replaces files by way of a temporary file beside the
 * target. Bytes go in through Append, Finish sets the mode, syncs and closes, and Commit renames
 * the result over the target, which keeps its old content until then. The state lies in two
 * members: fd_ is -1 once writing has ended, and temp_ is emptied when a failure has removed the
 * temporary file. Without a successful Commit the destructor removes what is left.
 */
#include "database/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "database/error.h"

namespace waybook {

NotRegularFileError::NotRegularFileError(const std::filesystem::path& path)
    : Error("Cannot read file '" + path.string() + "': it is not a regular file") {}

std::string SystemErrorText(const std::filesystem::path& path, int error) {
  return "'" + path.string() + "': " + std::strerror(error);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // Opened without waiting, so that a FIFO cannot block the open; only
  // regular files (after links) are read, so that neither a FIFO nor a device
  // such as /dev/zero is read without end.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throw Error("Cannot open file " + SystemErrorText(path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw Error("Cannot read file " + SystemErrorText(path, errno));
  if (S_ISDIR(st.st_mode)) throw Error("Cannot read file " + SystemErrorText(path, EISDIR));
  if (!S_ISREG(st.st_mode)) throw NotRegularFileError(path);
  std::string data;
  std::size_t done = 0;
  try {
    data.resize(static_cast<std::size_t>(st.st_size));
    for (;;) {
      // Also reached when the file kept its size: read needs free room, so that a result of 0
      // means the end of the file and not a request for no bytes.
      if (done == data.size()) data.resize(data.size() + 65536);  // the file grew
      const ssize_t n = ::read(fd.get(), data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Error("Cannot read file " + SystemErrorText(path, errno));
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    throw Error("Not enough memory to read '" + path.string() + "' (" +
                std::to_string(std::max<std::uint64_t>(st.st_size, done)) + " bytes)");
  }
  data.resize(done);
  return data;
}

AtomicFileWrite::AtomicFileWrite(const std::filesystem::path& target) : target_(target) {
  struct stat st {};
  mode_t mode = 0666 & ~[] {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0644.
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw Error("Cannot write file " + SystemErrorText(target, EISDIR));
    if ((st.st_mode & 0222) == 0) {
      throw Error("Cannot write file '" + target.string() + "': the file is read-only");
    }
    mode = st.st_mode & 07777;
  }
  mode_ = mode;
  // In the target's own directory, since rename cannot cross file systems. mkstemp makes the file
  // private to its owner; Finish applies mode_ later.
  std::string pattern = target.string() + ".tmp-XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) throw Error("Cannot create file " + SystemErrorText(target, errno));
  temp_ = pattern;
}

// Once the delegated constructor returns, the destructor runs even if Append or Finish throws
// here.
AtomicFileWrite::AtomicFileWrite(const std::filesystem::path& target, std::string_view data)
    : AtomicFileWrite(target) {
  Append(data);
  Finish();
}

AtomicFileWrite::~AtomicFileWrite() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

// Takes the error by value because close and unlink may change errno before the message is built.
void AtomicFileWrite::fail(int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
  throw Error("Cannot write file " + SystemErrorText(target_, error));
}

void AtomicFileWrite::Append(std::string_view data) {
  if (fd_ < 0) throw Error("Cannot write file '" + target_.string() + "': it is closed");
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += data.size();
  // Start writing what has come so far to disk, without waiting for it.
  constexpr std::uint64_t kWriteBehind = 8u << 20;
  // Appends of 5 MiB each start no writing at 5 MiB, then cover bytes 0 to 10 MiB in one range.
  // Durability still rests on the fsync in Finish.
  if (written_ - flushedTo_ >= kWriteBehind) {
    ::sync_file_range(fd_, off_t(flushedTo_), off_t(written_ - flushedTo_), SYNC_FILE_RANGE_WRITE);
    flushedTo_ = written_;
  }
}

void AtomicFileWrite::Finish() {
  // Makes a second call harmless: Commit calls Finish again after the constructor that takes the
  // data.
  if (fd_ < 0) return;
  if (::fchmod(fd_, mode_) != 0) fail(errno);
  if (::fsync(fd_) != 0) fail(errno);
  // Given up before closing, so that the destructor cannot close the same number twice, even when
  // close fails.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    ::unlink(temp_.c_str());
    temp_.clear();
    throw Error("Cannot write file " + SystemErrorText(target_, errno));
  }
}

void AtomicFileWrite::Commit() {
  Finish();
  // An earlier failure removed the temporary file, so there is nothing to rename.
  if (temp_.empty()) throw Error("Cannot replace file '" + target_.string() + "'");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    throw Error("Cannot replace file " + SystemErrorText(target_, error));
  }
  committed_ = true;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view data) {
  AtomicFileWrite write(path, data);
  write.Commit();
}

}  // namespace waybook
