#pragma once
// Work over the positions [0, n) done in two parts side by side, the second
// on a thread of its own, where n is large enough to be worth a thread.

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

namespace waybook {

inline constexpr std::size_t kTwoHalvesFrom = std::size_t(1) << 16;

// Whether InTwoHalves would use a second thread for n positions.
inline bool TwoHalvesWorthIt(std::size_t n) {
  return n >= kTwoHalvesFrom && std::thread::hardware_concurrency() >= 2;
}

// Calls work(0, split) on this thread and work(split, n) on another (split
// is n / 2 unless given); both here when TwoHalvesWorthIt says no or no
// thread can be started. An exception of either part is thrown once both
// have ended.
template <typename Work>
void InTwoHalves(std::size_t n, Work&& work, std::size_t split = std::size_t(-1)) {
  if (split > n) split = n / 2;
  if (!TwoHalvesWorthIt(n)) {
    work(std::size_t(0), split);
    work(split, n);
    return;
  }
  std::exception_ptr failure;
  std::jthread other;  // after `failure`: joined before it goes
  try {
    other = std::jthread([&] {
      try {
        work(split, n);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    work(split, n);
  }
  work(std::size_t(0), split);
  if (other.joinable()) other.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace waybook
