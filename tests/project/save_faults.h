#pragma once
// Ways to make the writes of a save fail, for the fault tests.

#include <sys/resource.h>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>

namespace waybook::project_test {

// True when this process can mount file systems. The first call moves the
// process into a mount namespace of its own, so that whatever it mounts
// disappears with it, also when a test dies.
bool CanMount();

// A size-limited tmpfs mounted over a folder while the object lives.
class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& dir, std::size_t bytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  void Resize(std::size_t bytes);
  void SetReadOnly(bool readOnly);

 private:
  void remount(unsigned long flags, std::size_t bytes);
  std::filesystem::path dir_;
  std::size_t bytes_;
};

// Limits the size of the files this process writes: a write past the limit
// fails with EFBIG, as a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// Runs `action` as on a file system without hard links: in a thread of its
// own whose link() and linkat() calls fail with EPERM, as a FAT file system
// answers them. Rethrows what the action throws. Returns false, without
// running it, where the system cannot filter calls so.
bool RunWithoutHardLinks(const std::function<void()>& action);

// The bytes a file of that size takes on a tmpfs.
std::size_t PagesOf(std::size_t bytes);

}  // namespace waybook::project_test
