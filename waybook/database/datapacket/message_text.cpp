/*
 * Looks up a text's translation through Qt and then puts the arguments in. Filling comes after the
 * conversion to UTF-8, so argument bytes never pass through Qt.
 */
#include "database/datapacket/message_text.h"

#include <QCoreApplication>

#include <climits>

namespace waybook {
namespace {

constexpr const char* kContext = "waybook";

// Works in a single pass, so a "%2" inside an inserted file name is not replaced. "%12" means
// argument 1 followed by "2", and a placeholder without an argument stays as written.
std::string Fill(const std::string& pattern, std::initializer_list<std::string_view> args) {
  std::string message;
  message.reserve(pattern.size() + 64);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const auto index = static_cast<std::size_t>(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
      message += *(args.begin() + index);
      ++i;
    } else {
      message += pattern[i];
    }
  }
  return message;
}

}  // namespace

std::string Message(const char* text, std::initializer_list<std::string_view> args) {
  return Fill(QCoreApplication::translate(kContext, text).toStdString(), args);
}

std::string CountMessage(const char* text, long long count,
                         std::initializer_list<std::string_view> args) {
  // translate() replaces "%n" itself (count fits int for every count shown).
  const int n = count > INT_MAX ? INT_MAX : static_cast<int>(count);
  return Fill(QCoreApplication::translate(kContext, text, nullptr, n).toStdString(), args);
}

}  // namespace waybook
