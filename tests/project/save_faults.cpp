#include "save_faults.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace waybook::project_test {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

bool CanMount() {
  static const bool available = [] {
    if (::geteuid() != 0) return false;
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return available;
}

TmpfsMount::TmpfsMount(const std::filesystem::path& dir, std::size_t bytes)
    : dir_(dir), bytes_(bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    fail("mount " + dir_.string());
}

TmpfsMount::~TmpfsMount() { ::umount2(dir_.c_str(), MNT_DETACH); }

void TmpfsMount::remount(unsigned long flags, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) != 0) {
    fail("remount " + dir_.string());
  }
  bytes_ = bytes;
}

void TmpfsMount::Resize(std::size_t bytes) { remount(0, bytes); }

void TmpfsMount::SetReadOnly(bool readOnly) { remount(readOnly ? MS_RDONLY : 0, bytes_); }

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  // Past the limit the kernel also sends SIGXFSZ, which would end the process.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) fail("getrlimit");
  rlimit limit = previous_;
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fail("setrlimit");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

std::size_t PagesOf(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace waybook::project_test
