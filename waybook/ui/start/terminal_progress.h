#pragma once
// A batch run's progress on standard error, one line updated in place with
// carriage returns and cleared at the end, and only when standard error is a
// terminal: a log file or a pipe gets nothing of it.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace waybook {

// "Exporting 45% (90000 of 200000)"; without a whole, "Exporting...".
std::string ProgressLineText(std::string_view what, std::size_t done, std::size_t total);

class TerminalProgress {
 public:
  // Writes to the file descriptor `fd` when it is a terminal, else nothing.
  explicit TerminalProgress(int fd);
  // The line is cleared.
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  bool Active() const { return active_; }
  // Shows the line now, as at the start of a part of the work.
  void Show(std::string_view what, std::size_t done = 0, std::size_t total = 0);
  // Shows the line at most every 100 ms.
  void Update(std::string_view what, std::size_t done, std::size_t total);
  // Clears the line, so that what is printed next starts on a clean one.
  void Clear();

 private:
  void write(std::string_view bytes) const;

  int fd_;
  bool active_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace waybook
