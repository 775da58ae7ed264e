#include "database/project/table_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/project/project.h"
#include "database/project/save_commit.h"

namespace waybook {
namespace {

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The mode a copy of a table with mode `tableMode` gets as the backup: that
// of the backup it replaces (or of a new file), and no more open than the
// table. Empty when the backup cannot be replaced (a folder, read-only).
std::optional<mode_t> copyMode(const std::filesystem::path& backup, mode_t tableMode) {
  struct stat st {};
  mode_t mode = 0666 & ~currentUmask();
  if (::stat(backup.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return std::nullopt;
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::nullopt;
  }
  return mode & (tableMode | 07700);
}

// Gives the table file a new name beside the backup, as its temporary file
// (the backup's name, ".tmp-" and six letters or digits). Empty when the
// file system cannot: then the caller copies.
std::optional<std::filesystem::path> linkBeside(const std::filesystem::path& table,
                                                const std::filesystem::path& backup) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = backup.string() + ".tmp-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    if (::linkat(AT_FDCWD, table.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return std::filesystem::path(name);
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// The table's bytes as its new name beside the backup, when that is a
// backup as good as a copy. Empty when the caller is to copy.
std::optional<std::filesystem::path> linkedBackup(const std::filesystem::path& table,
                                                  const std::filesystem::path& backup) {
  struct stat st {};
  if (::stat(table.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    return std::nullopt;
  }
  const std::optional<mode_t> mode = copyMode(backup, st.st_mode);
  if (!mode || *mode != (st.st_mode & 07777)) return std::nullopt;
  return linkBeside(table, backup);
}

// Copies the table into a temporary file that replaces its backup when
// committed; the copy is never more open to others than the table.
std::uint32_t copyBackup(std::optional<AtomicFileWrite>& write, const std::filesystem::path& from,
                         const std::filesystem::path& to) {
  FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot open file %1"),
                        {SystemErrorText(from, errno)}));
  struct stat source {};
  if (::fstat(in.get(), &source) != 0 || S_ISDIR(source.st_mode)) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                        {SystemErrorText(from, S_ISDIR(source.st_mode) ? EISDIR : errno)}));
  }
  write.emplace(to);
  std::uint32_t crc = 0;
  std::string buffer(1 << 20, '\0');
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                          {SystemErrorText(from, errno)}));
    if (n == 0) break;
    const std::string_view piece(buffer.data(), std::size_t(n));
    write->Append(piece);
    crc = Crc32(crc, piece);
  }
  write->Finish();
  struct stat copy {};
  if (::stat(write->Temporary().c_str(), &copy) != 0 ||
      ::chmod(write->Temporary().c_str(), copy.st_mode & 07777 & (source.st_mode | 07700)) != 0) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file %1"),
                        {SystemErrorText(to, errno)}));
  }
  return crc;
}

void flushFile(const std::filesystem::path& file, const std::filesystem::path& shownAs) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file %1"),
                        {SystemErrorText(shownAs, errno)}));
  }
}

}  // namespace

std::uint32_t Crc32OfFile(const std::filesystem::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot open file %1"),
                        {SystemErrorText(file, errno)}));
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::uint32_t crc = 0;
  std::string buffer(1 << 20, '\0');
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                          {SystemErrorText(file, errno)}));
    if (n == 0) return crc;
    crc = Crc32(crc, std::string_view(buffer.data(), std::size_t(n)));
  }
}

bool IsAlsoNamed(const std::filesystem::path& table, const std::filesystem::path& backup) {
  struct stat a {};
  struct stat b {};
  return ::stat(table.c_str(), &a) == 0 && ::lstat(backup.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::uint32_t PrepareBackup(std::optional<AtomicFileWrite>& write,
                            const std::filesystem::path& table, const std::filesystem::path& backup,
                            const KnownCrc& known) {
  try {
    const bool crcKnown = known.stamp.size >= 0 && FileStamp::Of(table) == known.stamp;
    if (std::optional<std::filesystem::path> link = linkedBackup(table, backup)) {
      write.emplace(backup, AtomicFileWrite::Finished{*link});
      // The new name is the table file as it is: its bytes are read, when
      // they must be, from there. Another program may have written it
      // without flushing it: it is flushed as a copy would be (at no cost
      // when it is on disk already).
      flushFile(write->Temporary(), backup);
      return crcKnown ? known.crc : Crc32OfFile(write->Temporary());
    }
    return copyBackup(write, table, backup);
  } catch (const Error& e) {
    write.reset();
    throw BackupError(e.what());
  }
}

}  // namespace waybook
