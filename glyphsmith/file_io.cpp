/*
 * Reads whole files into memory, replaces files through a temporary copy, changes letter case and
 * converts file names from UTF-8 to Windows-1251. Failures of the operating system become
 * TGlyphError with the path and the system's own text, while a missing file on reading is an
 * ordinary empty result. Reading checks the opened descriptor before it takes any bytes. Writing
 * goes in a fixed order of checks, temporary file, flush, close and rename, and the target keeps
 * its old content until the rename. The case helpers touch ASCII letters alone, so the other bytes
 * of UTF-8 and Windows-1251 names pass through them unchanged.
 */
#include "file_io.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include <QtGlobal>

#include "glyph_error.h"

namespace glyphsmith {
namespace {

std::string SystemMessage(int error) { return std::strerror(error); }

std::string CreateError(const std::string& path, int error) {
  return Message(QT_TRANSLATE_NOOP("glyphsmith", "Cannot create file \"%1\". %2"),
                 {path, SystemMessage(error)});
}

// Writes all bytes to a descriptor; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than offered: if 4096 of 10000 go out, the view shrinks to the
    // remaining 5904 and the loop writes again.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Closes a file descriptor on every way out of a scope.
class TCloseOnExit {
 public:
  explicit TCloseOnExit(int fd) : FFd(fd) {}
  ~TCloseOnExit() { ::close(FFd); }
  TCloseOnExit(const TCloseOnExit&) = delete;
  TCloseOnExit& operator=(const TCloseOnExit&) = delete;

 private:
  int FFd;
};

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  // Opened without waiting, so that a FIFO cannot block; only regular files
  // (after links) are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "Cannot open file \"%1\". %2"),
                              {path, SystemMessage(errno)}));
  }
  const TCloseOnExit closer(fd);
  struct stat st {};
  // Asks the open descriptor, not the path, so the type checks below hold for the very file that
  // is read.
  if (::fstat(fd, &st) != 0) {
    throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "Cannot read file \"%1\". %2"),
                              {path, SystemMessage(errno)}));
  }
  if (S_ISDIR(st.st_mode)) {
    throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "Cannot read file \"%1\". %2"),
                              {path, SystemMessage(EISDIR)}));
  }
  if (!S_ISREG(st.st_mode)) {
    throw TGlyphError(Message(
        QT_TRANSLATE_NOOP("glyphsmith", "Cannot read file \"%1\". It is not a regular file"),
        {path}));
  }
  std::string bytes;
  try {
    bytes.reserve(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    throw TGlyphError(
        Message(QT_TRANSLATE_NOOP("glyphsmith", "Not enough memory to read \"%1\" (%2 bytes)"),
                {path, std::to_string(st.st_size)}));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "Cannot read file \"%1\". %2"),
                                {path, SystemMessage(errno)}));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw TGlyphError(CreateError(path, EISDIR));
    // The rename needs write permission on the folder, not on the target, so the target's
    // protection is tested here. The mode bits are looked at as well because access() grants root
    // writing even where no write bit is set.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(path.c_str(), W_OK) != 0) {
      throw TGlyphError(CreateError(path, EACCES));
    }
  }

  const std::filesystem::path target(path);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const std::string base = target.filename().string();
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp =
        folder + "/." + base + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses a name already in use, and the next number is tried; suffixes 0 to 101 get a
    // turn, and any other error ends the search at once.
    if (fd < 0 && (errno != EEXIST || attempt > 100)) {
      throw TGlyphError(CreateError(path, errno));
    }
  }
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Kept now because close() may overwrite errno; it is used only if the write or the fsync
  // failed.
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    ::unlink(temp.c_str());
    throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "Cannot write file \"%1\". %2"),
                              {path, SystemMessage(error)}));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw TGlyphError(CreateError(path, error));
  }
}

std::string JoinItemsCrLf(const std::vector<std::string>& items) {
  size_t size = 0;
  for (const std::string& item : items) size += item.size() + 2;
  std::string out;
  out.reserve(size);
  for (const std::string& item : items) {
    out += item;
    out += "\r\n";
  }
  return out;
}

std::string FileNameToAnsi(std::string_view fileName) {
  if (std::all_of(fileName.begin(), fileName.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(fileName);
  }
  iconv_t cd = ::iconv_open("WINDOWS-1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(fileName);
  std::string in(fileName);
  // Windows-1251 has one byte per character and UTF-8 at least one, so the input size suffices:
  // two Cyrillic letters take 4 bytes in, leave 2 of the 4 unused, and the result shrinks to 2.
  std::string out(in.size(), '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  ::iconv_close(cd);
  // iconv returns -1 on failure and a positive count for characters it replaced by others; either
  // way the original bytes are kept.
  if (result != 0 || inLeft != 0) return std::string(fileName);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace glyphsmith
