#include "database/datapacket/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"

namespace waybook {

NotRegularFileError::NotRegularFileError(const std::filesystem::path& path)
    : Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file '%1': it is not a regular file"),
                    {path.native()})) {}

std::string SystemErrorText(const std::filesystem::path& path, int error) {
  return Message(QT_TRANSLATE_NOOP("waybook", "'%1': %2"), {path.native(), std::strerror(error)});
}

namespace {

// Opens a regular file for reading and gives its size. Opened without
// waiting, so that a FIFO cannot block the open; only regular files (after
// links) are read, so that neither a FIFO nor a device such as /dev/zero is
// read without end.
FileDescriptor openRegularFile(const std::filesystem::path& path, std::size_t& size) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot open file %1"),
                        {SystemErrorText(path, errno)}));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                        {SystemErrorText(path, errno)}));
  if (S_ISDIR(st.st_mode))
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                        {SystemErrorText(path, EISDIR)}));
  if (!S_ISREG(st.st_mode)) throw NotRegularFileError(path);
  size = static_cast<std::size_t>(st.st_size);
  return FileDescriptor(fd.release());
}

// One read at `offset` of the (regular) file, repeated when a signal
// interrupts it; 0 at the end of the file.
std::size_t readSomeAt(int fd, const std::filesystem::path& path, char* at, std::size_t space,
                       std::size_t offset) {
  for (;;) {
    const ssize_t n = ::pread(fd, at, space, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR)
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                          {SystemErrorText(path, errno)}));
  }
}

// Reads until the end of the file; `room(n)` gives space for at least one
// more byte after the first n. Returns the number of bytes read.
template <typename Room>
std::size_t readToEnd(int fd, const std::filesystem::path& path, Room room) {
  std::size_t done = 0;
  for (;;) {
    auto [at, space] = room(done);
    const std::size_t n = readSomeAt(fd, path, at, space, done);
    if (n == 0) return done;
    done += n;
  }
}

[[noreturn]] void failOutOfMemory(const std::filesystem::path& path, std::size_t size) {
  throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Not enough memory to read '%1' (%2 bytes)"),
                      {path.native(), std::to_string(size)}));
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::size_t size = 0;
  const FileDescriptor fd = openRegularFile(path, size);
  std::string data;
  std::size_t done = 0;
  try {
    // One byte of spare room tells the end of the file without a second
    // read into a grown (copied) buffer, unless the file grew meanwhile.
    data.resize(size + 1);
    done = readToEnd(fd.get(), path, [&](std::size_t filled) {
      if (filled == data.size()) data.resize(data.size() + 65536);
      return std::pair{data.data() + filled, data.size() - filled};
    });
  } catch (const std::bad_alloc&) {
    failOutOfMemory(path, std::max(size, data.size()));
  }
  data.resize(done);
  return data;
}

FileWindow::FileWindow(const std::filesystem::path& path, std::size_t step)
    : path_(path), step_(step), fd_(openRegularFile(path, fileSize_)) {
  start();
}

FileWindow::FileWindow(const FileWindow& file, std::size_t from)
    : path_(file.path_),
      step_(file.step_),
      fileSize_(from < file.FileSize() ? file.FileSize() - from : 0),
      fd_(::fcntl(file.fd_.get(), F_DUPFD_CLOEXEC, 0)),
      from_(from) {
  if (fd_.get() < 0)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                        {SystemErrorText(path_, errno)}));
  start();
}

void FileWindow::start() {
  try {
    region_ = HugePageRegion(fileSize_ + step_);
  } catch (const std::bad_alloc&) {
    failOutOfMemory(path_, fileSize_);
  }
  More();
}

void FileWindow::makeRoom(std::size_t bytes) {
  if (size_ + bytes <= region_.Capacity()) return;
  try {
    region_.Grow(std::max(region_.Capacity() * 2, size_ + bytes));  // the file grew meanwhile
  } catch (const std::bad_alloc&) {
    failOutOfMemory(path_, size_ + bytes);
  }
}

std::string_view FileWindow::More() {
  if (atEnd_) return Text();
  makeRoom(step_);
  std::size_t wanted = step_;
  while (wanted > 0) {
    const std::size_t n =
        readSomeAt(fd_.get(), path_, region_.Data() + size_, wanted, from_ + size_);
    if (n == 0) {
      atEnd_ = true;
      break;
    }
    size_ += n;
    wanted -= n;
  }
  return Text();
}

void FileWindow::ReadAll() {
  while (!atEnd_) More();
}

void FileWindow::DoneBefore(std::size_t offset) {
  const std::size_t blocks = std::min(offset, size_) / step_;
  // Blocks not read yet take the pages given away; the place they leave
  // stays mapped (empty), so that nothing else is ever mapped into the
  // region. Without such a block, or where the system cannot move pages so,
  // the pages go back to the system.
  aheadBlock_ = std::max(aheadBlock_, (size_ + step_ - 1) / step_);
  const std::size_t regionBlocks = region_.Capacity() / step_;
  for (; doneBlocks_ < blocks; ++doneBlocks_) {
    const std::size_t begin = doneBlocks_ * step_;
    if (!atEnd_ && aheadBlock_ < regionBlocks &&
        ::mremap(region_.Data() + begin, step_, step_,
                 MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP,
                 region_.Data() + aheadBlock_ * step_) != MAP_FAILED) {
      ++aheadBlock_;
    } else {
      region_.Release(begin, begin + step_);
    }
  }
}

AtomicFileWrite::AtomicFileWrite(const std::filesystem::path& target) : target_(target) {
  struct stat st {};
  mode_t mode = 0666 & ~[] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file %1"),
                          {SystemErrorText(target, EISDIR)}));
    if ((st.st_mode & 0222) == 0) {
      throw Error(
          Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file '%1': the file is read-only"),
                  {target.native()}));
    }
    mode = st.st_mode & 07777;
  }
  mode_ = mode;
  std::string pattern = target.string() + ".tmp-XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot create file %1"),
                        {SystemErrorText(target, errno)}));
  temp_ = pattern;
}

AtomicFileWrite::AtomicFileWrite(const std::filesystem::path& target, std::string_view data)
    : AtomicFileWrite(target) {
  Append(data);
  Finish();
}

AtomicFileWrite::AtomicFileWrite(const std::filesystem::path& target, Finished finished)
    : target_(target), temp_(std::move(finished.temporary)) {}

AtomicFileWrite::~AtomicFileWrite() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFileWrite::fail(int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
  throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file %1"),
                      {SystemErrorText(target_, error)}));
}

void AtomicFileWrite::Append(std::string_view data) {
  if (fd_ < 0) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file '%1': it is closed"),
                        {target_.native()}));
  }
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
  if (written_ - flushedTo_ >= kWriteBehind) {
    ::sync_file_range(fd_, off_t(flushedTo_), off_t(written_ - flushedTo_), SYNC_FILE_RANGE_WRITE);
    flushedTo_ = written_;
  }
}

void AtomicFileWrite::Finish() {
  if (fd_ < 0) return;
  if (::fchmod(fd_, mode_) != 0) fail(errno);
  if (::fsync(fd_) != 0) fail(errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    ::unlink(temp_.c_str());
    temp_.clear();
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file %1"),
                        {SystemErrorText(target_, errno)}));
  }
}

void AtomicFileWrite::Commit() {
  Finish();
  if (temp_.empty()) {
    throw Error(
        Message(QT_TRANSLATE_NOOP("waybook", "Cannot replace file '%1'"), {target_.native()}));
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot replace file %1"),
                        {SystemErrorText(target_, error)}));
  }
  committed_ = true;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view data) {
  AtomicFileWrite write(path, data);
  write.Commit();
}

}  // namespace waybook
