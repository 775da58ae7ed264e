#pragma once
// A process locale whose decimal separator is a comma, for checking that
// no number text depends on the locale.

#include <string>

namespace waybook::test {

// Switches LC_ALL to a German locale for its lifetime and back to "C". When
// the system has none installed, one is compiled once per test process into
// a temporary folder (removed at exit).
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  // False when no such locale could be set; Reason() says why.
  bool Active() const { return active_; }
  const std::string& Reason() const { return reason_; }

 private:
  bool active_ = false;
  std::string reason_;
};

}  // namespace waybook::test
