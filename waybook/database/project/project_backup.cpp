#include "database/project/project_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"

namespace waybook {
namespace {

// Removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

mode_t defaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Copies the rest of `in` to `out`; the kernel copies in place where it can.
void copyContents(int in, const std::filesystem::path& from, int out,
                  const std::filesystem::path& to, off_t size) {
  const auto readFailed = [&](int error) {
    throw Error("Cannot read file " + SystemErrorText(from, error));
  };
  const auto writeFailed = [&](int error) {
    throw Error("Cannot write file " + SystemErrorText(to, error));
  };
  off_t done = 0;
  while (done < size) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(size - done), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
      throw Error("Cannot copy file '" + from.string() + "' to " + SystemErrorText(to, errno));
    }
    if (n == 0) break;  // the file shrank, or is special: copy the rest plainly
    done += n;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      readFailed(errno);
    }
    if (n == 0) return;
    ssize_t written = 0;
    while (written < n) {
      const ssize_t w = ::write(out, buffer + written, std::size_t(n - written));
      if (w < 0) {
        if (errno == EINTR) continue;
        writeFailed(errno);
      }
      written += w;
    }
  }
}

}  // namespace

void CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw Error("Cannot open file " + SystemErrorText(from, errno));
  struct stat source {};
  if (::fstat(in.get(), &source) != 0)
    throw Error("Cannot read file " + SystemErrorText(from, errno));
  if (S_ISDIR(source.st_mode)) throw Error("Cannot read file " + SystemErrorText(from, EISDIR));

  mode_t mode = defaultMode();
  struct stat target {};
  if (::stat(to.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) throw Error("Cannot write file " + SystemErrorText(to, EISDIR));
    if ((target.st_mode & 0222) == 0) {
      throw Error("Cannot write file '" + to.string() + "': the file is read-only");
    }
    mode = target.st_mode & 07777;
  }
  // A copy is never more open to others than what it copies.
  mode &= source.st_mode | 07700;

  std::string pattern = to.string() + ".tmp-XXXXXX";
  FileDescriptor out(::mkstemp(pattern.data()));
  if (out.get() < 0) throw Error("Cannot create file " + SystemErrorText(to, errno));
  TempFile temp(pattern);
  const auto fail = [&](int error) {
    throw Error("Cannot write file " + SystemErrorText(to, error));
  };
  copyContents(in.get(), from, out.get(), to, source.st_size);
  if (::fchmod(out.get(), mode) != 0) fail(errno);
  // On disk before the rename: a crash must leave the old backup or the
  // whole new one, never an empty file in its place.
  if (::fsync(out.get()) != 0) fail(errno);
  if (::close(out.release()) != 0) fail(errno);
  if (::rename(temp.path().c_str(), to.c_str()) != 0) {
    throw Error("Cannot replace file " + SystemErrorText(to, errno));
  }
  temp.keep();
}

}  // namespace waybook
