#pragma once
// The one error type of glyphsmith: it carries the message the user sees,
// in the user's language (Message).

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace glyphsmith {

class TGlyphError : public std::runtime_error {
 public:
  explicit TGlyphError(const std::string& message) : std::runtime_error(message) {}
};

// A message for the user: the translation of an English text marked with
// QT_TRANSLATE_NOOP("glyphsmith", ...) (the text itself without a
// translation), its "%1", "%2"... replaced by the arguments byte for byte,
// so that a path reads as it is named whatever its encoding.
std::string Message(const char* text, std::initializer_list<std::string_view> args = {});

}  // namespace glyphsmith
