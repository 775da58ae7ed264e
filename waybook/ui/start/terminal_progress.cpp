/*
 * Formats a progress line and keeps it current on a terminal, with the time of the last drawing
 * limiting how often it is redrawn.
 */
#include "ui/start/terminal_progress.h"

#include <unistd.h>

#include <cerrno>

namespace waybook {

std::string ProgressLineText(std::string_view what, std::size_t done, std::size_t total) {
  std::string line(what);
  if (total == 0) return line + "...";
  if (done > total) done = total;
  // Computed in double so that done * 100 cannot overflow; the fraction is cut off, so 199999 of
  // 200000 shows 99%.
  const std::size_t percent = std::size_t(double(done) * 100.0 / double(total));
  return line + " " + std::to_string(percent) + "% (" + std::to_string(done) + " of " +
         std::to_string(total) + ")";
}

TerminalProgress::TerminalProgress(int fd) : fd_(fd), active_(::isatty(fd) == 1) {}

TerminalProgress::~TerminalProgress() { Clear(); }

void TerminalProgress::write(std::string_view bytes) const {
  // A write may take only part of the bytes or be interrupted by a signal, so the loop goes on
  // with what is left.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that went away: the work goes on
    bytes.remove_prefix(std::size_t(n));
  }
}

void TerminalProgress::Show(std::string_view what, std::size_t done, std::size_t total) {
  if (!active_) return;
  last_ = std::chrono::steady_clock::now();
  // Back to the line's start, the text, the rest of the line erased.
  write("\r" + ProgressLineText(what, done, total) + "\x1b[K");
  shown_ = true;
}

void TerminalProgress::Update(std::string_view what, std::size_t done, std::size_t total) {
  if (!active_) return;
  // The limit holds only while a line is on screen: the first update, or one after Clear, is drawn
  // at once.
  if (shown_ && std::chrono::steady_clock::now() - last_ < std::chrono::milliseconds(100)) return;
  Show(what, done, total);
}

void TerminalProgress::Clear() {
  if (!active_ || !shown_) return;
  write("\r\x1b[K");
  shown_ = false;
}

}  // namespace waybook
