/*
 * Turns a signal into an ordinary call on the event loop: the handler writes a byte to one end of
 * a socket pair, and a notifier on the other end calls the callback.
 */
#include "ui/start/quit_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include <atomic>

namespace waybook {
namespace {

// Where the handler writes: the one thing a signal handler may reach.
std::atomic<int> wakeFd{-1};

void onSignal(int signal) {
  const int fd = wakeFd.load();
  if (fd < 0) return;
  const char byte = char(signal);
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
  wakeFd.store(fds_[0]);
  notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // The socket does not block, so the loop ends once it is empty; signals that arrived together
    // lead to one call.
    while (::read(fds_[1], bytes, sizeof bytes) > 0) {
    }
    if (quit_) quit_();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  // The default actions are back by now, so no new signal starts the handler while the descriptors
  // are taken away. The notifier goes before the socket it watches is closed.
  wakeFd.store(-1);
  delete notifier_;
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace waybook
