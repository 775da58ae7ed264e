/*
 * Converts text between Windows-1251, Unicode code points and UTF-8. One table of the upper 128
 * bytes is the source of everything: the lower-case table and the reverse table are computed from
 * it at compile time, so a change there reaches all three. The string conversions walk their input
 * once and go through code points, using the single-character functions for each step.
 */
#include "database/datapacket/cp1251.h"

#include <array>
#include <cstdint>

namespace waybook {
namespace {

// Code points of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Indexed by byte but holding code points, so the result needs no further conversion. Whatever is
// not a capital handled here maps to its own code point.
constexpr std::array<char32_t, 256> makeLower() {
  std::array<char32_t, 256> lower{};
  for (unsigned b = 0; b < 256; ++b) {
    char32_t c = b < 0x80 ? char32_t(b) : char32_t(kHighHalf[b - 0x80]);
    if (c >= U'A' && c <= U'Z') {
      c += 0x20;
    } else if (c >= 0x0410 && c <= 0x042F) {  // А..Я
      c += 0x20;
    } else if (c >= 0x0400 && c <= 0x040F) {  // Ѐ..Џ
      // These capitals stand 0x50 below their small letters, not 0x20: byte 0xA8 is U+0401 and
      // becomes U+0451.
      c += 0x50;
    } else if (c == 0x0490) {  // Ґ
      c = 0x0491;
    }
    lower[b] = c;
  }
  return lower;
}

constexpr std::array<char32_t, 256> kLower = makeLower();

// The byte of every code point up to U+2122, the largest the code page
// holds; -1 where it has none.
constexpr char32_t kLargestCodePoint = 0x2122;
constexpr std::array<std::int16_t, kLargestCodePoint + 1> makeBytes() {
  std::array<std::int16_t, kLargestCodePoint + 1> bytes{};
  for (auto& b : bytes) b = -1;
  for (unsigned b = 0; b < 0x80; ++b) bytes[b] = std::int16_t(b);
  for (unsigned i = 0; i < kHighHalf.size(); ++i) {
    // The unused byte is skipped because 0xFFFD would index past the end of the array; so U+FFFD
    // has no byte.
    if (kHighHalf[i] != 0xFFFD) bytes[kHighHalf[i]] = std::int16_t(0x80 + i);
  }
  return bytes;
}

constexpr std::array<std::int16_t, kLargestCodePoint + 1> kBytes = makeBytes();

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
  return byte < 0x80 ? char32_t(byte) : char32_t(kHighHalf[byte - 0x80]);
}

int UnicodeToCp1251(char32_t codePoint) {
  return codePoint <= kLargestCodePoint ? kBytes[codePoint] : -1;
}

char32_t Cp1251LowerCodePoint(unsigned char byte) { return kLower[byte]; }

// The lead byte carries the length and the top bits, each further byte six more: U+0416 gives
// 0xC0|0x10 = 0xD0, then 0x80|0x16 = 0x96.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  // A guess between one byte for ASCII and two for Cyrillic; signs such as U+2116 take three, and
  // the string grows if need be.
  out.reserve(text.size() + text.size() / 2);
  for (unsigned char b : text) AppendUtf8(out, Cp1251ToUnicode(b));
  return out;
}

// `pos` must lie inside the text, since the first byte is read unchecked. `out` is written only on
// success.
size_t DecodeUtf8(std::string_view s, size_t pos, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  size_t len;
  char32_t c;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop, so that a sequence cut off by the end of the text is refused and not
  // read past.
  if (pos + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses a value written longer than it needs, such as C0 80 for 0, as well as surrogates and
  // anything beyond U+10FFFF.
  if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return len;
}

bool IsValidUtf8(std::string_view text) {
  char32_t c;
  for (size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t len = DecodeUtf8(text, pos, c);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string Utf8ToCp1251(std::string_view text, bool* lossy) {
  std::string out;
  out.reserve(text.size());
  char32_t c;
  for (size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out += char(b);
      ++pos;
      continue;
    }
    const size_t len = DecodeUtf8(text, pos, c);
    if (len == 0) {
      // Only this one byte is passed through, and decoding resumes at the next: in CF F0 the
      // second byte is no continuation, so CF is kept as it is. `lossy` is not touched.
      out += char(b);
      ++pos;
      continue;
    }
    const int mapped = UnicodeToCp1251(c);
    if (mapped < 0) {
      out += '?';
      // Set but never cleared here, so the caller must start it at false.
      if (lossy) *lossy = true;
    } else {
      out += char(mapped);
    }
    pos += len;
  }
  return out;
}

}  // namespace waybook
