/*
 * Translates a message text and fills in its numbered arguments in one pass, so a "%2" inside an
 * argument stays as it is.
 */
#include "glyph_error.h"

#include <QCoreApplication>

namespace glyphsmith {

std::string Message(const char* text, std::initializer_list<std::string_view> args) {
  const std::string pattern = QCoreApplication::translate("glyphsmith", text).toStdString();
  std::string message;
  message.reserve(pattern.size() + 64);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // "%1" gives index 0; a character below '1' wraps to a huge index.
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

}  // namespace glyphsmith
