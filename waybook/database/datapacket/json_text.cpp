/*
 * Appends numbers and Windows-1251 text to a string for use as JSON or script. Text goes through
 * byte by byte: harmless ASCII is copied directly, and the rest becomes a code point that is
 * either escaped or written as UTF-8.
 */
#include "database/datapacket/json_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "database/datapacket/cp1251.h"

namespace waybook {
namespace {

void AppendEscaped(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case U'"':
      out += "\\\"";
      return;
    case U'\\':
      out += "\\\\";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
    default:
      break;
  }
  // The line and paragraph separators end a literal in older script engines.
  if (c < 0x20 || c == U'<' || c == U'>' || c == U'&' || c == 0x2028 || c == 0x2029) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    return;
  }
  AppendUtf8(out, c);
}

}  // namespace

void AppendJsNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "NaN";
    return;
  }
  std::array<char, 32> buffer{};
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
  // the error code needs no check.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void AppendJsonStringFromCp1251(std::string& out, std::string_view cp1251) {
  out += '"';
  for (const char byte : cp1251) {
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\' && b != '<' && b != '>' && b != '&') {
      out += byte;
    } else {
      AppendEscaped(out, Cp1251ToUnicode(b));
    }
  }
  out += '"';
}

}  // namespace waybook
