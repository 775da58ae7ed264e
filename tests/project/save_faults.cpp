/*
 * Brings about disk faults through the Linux kernel itself: tmpfs mounts for a full or read-only
 * disk, RLIMIT_FSIZE for a file that grows too large, a seccomp filter for refused hard links.
 * Mounts and limits last as long as their object, the filter as long as the thread started for it.
 * CanMount has to return true before a TmpfsMount is made, since it gives the process its private
 * mount namespace.
 */
#include "save_faults.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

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
    // A new namespace may still share mount events with the old one; making the whole tree private
    // keeps the tmpfs mounts from spreading there.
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

// A remount sets flags and size together, so Resize also makes the mount writable again, while
// SetReadOnly passes the kept size. bytes_ changes only after success.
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
  // Only the soft limit goes down; the hard limit stays, so the destructor can raise it again
  // without privileges.
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fail("setrlimit");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

namespace {

// Makes link() and linkat() fail with EPERM in the calling thread (and the
// threads it starts), for the rest of its life.
bool refuseHardLinks() {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
#ifdef __NR_link
  constexpr std::uint32_t kLink = __NR_link;
#else
  constexpr std::uint32_t kLink = __NR_linkat;
#endif
  // Jump offsets count the instructions to skip. A matching architecture skips 1, past the first
  // ALLOW; then link skips 2 and linkat skips 1, both landing on the EPERM return. Other calls are
  // allowed.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kLink, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // An unprivileged thread may install a filter only after giving up new privileges.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

bool RunWithoutHardLinks(const std::function<void()>& action) {
  bool filtered = false;
  std::exception_ptr thrown;
  // The filter stays with the thread: it ends with it.
  std::thread([&] {
    filtered = refuseHardLinks();
    if (!filtered) return;
    try {
      action();
    } catch (...) {
      thrown = std::current_exception();
    }
  }).join();
  if (thrown) std::rethrow_exception(thrown);
  return filtered;
}

std::size_t PagesOf(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with pages of 4096 bytes, 1 gives 4096 and 4097 gives 8192.
  return (bytes + page - 1) / page * page;
}

}  // namespace waybook::project_test
