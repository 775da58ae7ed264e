#include "database/datapacket/value_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "database/datapacket/base64_blocks.h"

namespace waybook {
namespace {

constexpr std::array<bool, 256> makeEscapeTable() {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view("<>&'\"\r\n\t\\")) t[c] = true;
  return t;
}
constexpr std::array<bool, 256> kNeedsEscape = makeEscapeTable();

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of each 12 bits, for writing.
constexpr std::array<std::array<char, 2>, 4096> makePairTable() {
  std::array<std::array<char, 2>, 4096> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return t;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = makePairTable();

constexpr std::array<signed char, 256> makeDecodeTable() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i)
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr std::array<signed char, 256> kDecode = makeDecodeTable();

// The reference that stands for a byte of kNeedsEscape.
std::string_view referenceOf(unsigned char c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '\'':
      return "&apos;";
    case '"':
      return "&quot;";
    case '\r':
      return "&#013;";
    case '\n':
      return "&#010;";
    case '\t':
      return "&#009;";
    default:
      return "&#092;";
  }
}

#ifdef __SSE2__
// A mask of the bytes of kNeedsEscape among the 16 at `p`.
int escapeMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hit = _mm_setzero_si128();
  for (const char c : {'<', '>', '&', '\'', '"', '\r', '\n', '\t', '\\'}) {
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
  }
  return _mm_movemask_epi8(hit);
}
#endif

}  // namespace

char* WriteEscaped(char* to, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
#ifdef __SSE2__
    // Sixteen bytes at a time up to the next byte to escape. A copy of all
    // sixteen stays within the room: each of them takes at least one byte.
    while (end - p >= 16) {
      const int mask = escapeMask(p);
      const int plain = mask == 0 ? 16 : __builtin_ctz(unsigned(mask));
      std::memcpy(to, p, 16);
      to += plain;
      p += plain;
      if (plain < 16) break;
    }
    if (p == end) break;
#endif
    const auto c = static_cast<unsigned char>(*p++);
    if (!kNeedsEscape[c]) {
      *to++ = char(c);
      continue;
    }
    const std::string_view reference = referenceOf(c);
    std::memcpy(to, reference.data(), reference.size());
    to += reference.size();
  }
  return to;
}

void AppendEscaped(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + text.size() * 6);
  out.resize(std::size_t(WriteEscaped(out.data() + start, text) - out.data()));
}

char* WriteInteger(char* to, std::int64_t value) { return std::to_chars(to, to + 20, value).ptr; }

void AppendInteger(std::string& out, std::int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void AppendFloat(std::string& out, double value) {
  char text[kFloatRoom];
  out.append(text, WriteFloat(text, value));
}

namespace {

// The shortest digits of a value, as scientific text gives them, set out
// without an exponent: from the exponent -4 to 15, a value of at most 15
// digits. The value lies within about a unit in the 16th digit of those
// digits, so they are the value rounded to the last one's place: what fixed
// text with as many decimals gives, without a second conversion. Null when
// the value is not of that kind.
char* writeShortFixed(char* to, std::string_view sci) {
  const char* p = sci.data();
  const char* const end = p + sci.size();
  const char* e = end - 1;
  while (*e != 'e') --e;
  int exponent = 0;
  for (const char* d = e + 2; d < end; ++d) exponent = exponent * 10 + (*d - '0');
  if (e[1] == '-') exponent = -exponent;
  if (exponent < -4 || exponent >= 16) return nullptr;
  if (*p == '-') *to++ = *p++;
  // The first digit, then the rest after the point, if any.
  const char first = *p++;
  const std::string_view rest = p < e ? std::string_view(p + 1, std::size_t(e - p - 1)) : "";
  const int digits = 1 + int(rest.size());
  if (digits > 15) return nullptr;
  if (exponent < 0) {
    std::memcpy(to, "0.0000", std::size_t(1 - exponent));
    to += 1 - exponent;
    *to++ = first;
    std::memcpy(to, rest.data(), rest.size());
    return to + rest.size();
  }
  *to++ = first;
  const std::size_t before = std::min(rest.size(), std::size_t(exponent));
  std::memcpy(to, rest.data(), before);
  to += before;
  if (before < rest.size()) {
    *to++ = '.';
    std::memcpy(to, rest.data() + before, rest.size() - before);
    return to + rest.size() - before;
  }
  std::memset(to, '0', std::size_t(exponent) - before);
  return to + (std::size_t(exponent) - before);
}

}  // namespace

char* WriteFloat(char* to, double value) {
  if (!std::isfinite(value)) {
    const std::string_view text = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
  }
  // The shortest digits that read back to the value; 16 when it needs more.
  char sci[64];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  std::string_view s(sci, std::size_t(res.ptr - sci));
  if (char* fixedEnd = writeShortFixed(to, s)) return fixedEnd;
  std::size_t e = s.find('e');
  std::size_t digits = 0;
  for (char c : s.substr(0, e)) digits += (c >= '0' && c <= '9');
  if (digits > 16) {
    res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 15);
    s = std::string_view(sci, std::size_t(res.ptr - sci));
    e = s.find('e');
    std::string_view mantissa = s.substr(0, e);
    while (mantissa.ends_with('0')) mantissa.remove_suffix(1);
    if (mantissa.ends_with('.')) mantissa.remove_suffix(1);
    digits = 0;
    for (char c : mantissa) digits += (c >= '0' && c <= '9');
    std::string rebuilt(mantissa);
    rebuilt += s.substr(e);
    std::memcpy(sci, rebuilt.data(), rebuilt.size());
    s = std::string_view(sci, rebuilt.size());
    e = s.find('e');
  }
  int exponent = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exponent);
  if (exponent < -4 || exponent >= 16) {
    // As printf's %g: the mantissa, then a signed exponent of at least two digits.
    std::memcpy(to, s.data(), e);
    to += e;
    *to++ = 'e';
    *to++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *to++ = '0';
    return WriteInteger(to, magnitude);
  }
  // At most 16 digits, a sign and a point, and at most 4 zeros after it
  // before the digits: well within kFloatRoom.
  const int decimals = std::max(0, int(digits) - 1 - exponent);
  return std::to_chars(to, to + kFloatRoom, value, std::chars_format::fixed, decimals).ptr;
}

std::string FormatFloat(double value) {
  std::string s;
  AppendFloat(s, value);
  return s;
}

void AppendBase64(std::string& out, std::string_view bytes) {
  const std::size_t start = out.size();
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  WriteBase64(out.data() + start, bytes);
}

char* WriteBase64(char* o, std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  // Six bytes (read as eight) at a time, 12 bits a pair of characters,
  // the eight characters stored at once.
  if constexpr (std::endian::native == std::endian::little) {
    const auto pair = [](std::uint64_t bits) {
      std::uint16_t two;
      std::memcpy(&two, kPairs[bits & 0xFFF].data(), 2);
      return std::uint64_t(two);
    };
    for (; i + 8 <= bytes.size(); i += 6) {
      std::uint64_t v;
      std::memcpy(&v, in + i, 8);
      v = __builtin_bswap64(v);
      const std::uint64_t text =
          pair(v >> 52) | pair(v >> 40) << 16 | pair(v >> 28) << 32 | pair(v >> 16) << 48;
      std::memcpy(o, &text, 8);
      o += 8;
    }
  }
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = unsigned(in[i]) << 16;
    if (i + 1 < bytes.size()) v |= unsigned(in[i + 1]) << 8;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
  return o;
}

bool DecodeBase64(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + text.size() / 4 * 3 + 3);
  auto* o = reinterpret_cast<unsigned char*>(out.data() + start);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = DecodeBase64Blocks(in, n, o);
  o += i / 4 * 3;
  // Whole groups of four alphabet characters, the common case.
  while (i + 4 <= n) {
    const int a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]],
              d = kDecode[in[i + 3]];
    if ((a | b | c | d) < 0) break;
    const unsigned v = (unsigned(a) << 18) | (unsigned(b) << 12) | (unsigned(c) << 6) | unsigned(d);
    o[0] = static_cast<unsigned char>(v >> 16);
    o[1] = static_cast<unsigned char>(v >> 8);
    o[2] = static_cast<unsigned char>(v);
    o += 3;
    i += 4;
  }
  // The rest: white space, padding and a last short group.
  unsigned acc = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (; i < n; ++i) {
    const unsigned char ch = in[i];
    if (ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t') continue;
    if (ch == '=') {
      ++padding;
      continue;
    }
    const int d = kDecode[ch];
    if (d < 0 || padding > 0) {
      out.resize(start);
      return false;
    }
    acc = (acc << 6) | unsigned(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *o++ = static_cast<unsigned char>((acc >> bits) & 0xFF);
    }
  }
  out.resize(std::size_t(reinterpret_cast<char*>(o) - out.data()));
  // 6 bits left over cannot come from whole bytes; more than two "=" neither.
  return bits != 6 && padding <= 2;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

namespace {

// Plain decimals of at most 19 digits, "[-]digits[.digits]" (after the one
// '+' the callers allow): their digits as an integer, the count of them
// after the point and the sign. False for anything else, which the library
// then reads.
struct PlainDecimal {
  std::uint64_t digits = 0;
  unsigned fractionDigits = 0;
  bool negative = false;
};

bool readPlainDecimal(const char* p, const char* last, bool allowPoint, PlainDecimal& out) {
  if (p != last && *p == '-') {
    out.negative = true;
    ++p;
  }
  const char* point = nullptr;
  unsigned count = 0;
  for (; p != last; ++p) {
    const unsigned d = unsigned(*p) - '0';
    if (d < 10) {
      if (++count > 19) return false;
      out.digits = out.digits * 10 + d;
      if (point) ++out.fractionDigits;
    } else if (*p == '.' && allowPoint && !point && count > 0) {
      point = p;
    } else {
      return false;
    }
  }
  return count > 0 && (!point || out.fractionDigits > 0);
}

}  // namespace

bool ParseInteger(std::string_view text, std::int64_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  PlainDecimal plain;
  if (last - first <= 19 && readPlainDecimal(first, last, false, plain) &&
      plain.digits <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
    value = plain.negative ? -std::int64_t(plain.digits) : std::int64_t(plain.digits);
    return true;
  }
  auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last && first != last;
}

bool ParseFloat(std::string_view text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  // A decimal whose digits and power of ten are both exact doubles gives the
  // correctly rounded value in one division, as the library would.
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  PlainDecimal plain;
  if (readPlainDecimal(first, last, true, plain) && plain.digits <= (std::uint64_t(1) << 53) &&
      plain.fractionDigits < std::size(kPowersOfTen)) {
    const double magnitude = double(plain.digits) / kPowersOfTen[plain.fractionDigits];
    value = plain.negative ? -magnitude : magnitude;
    return true;
  }
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  return ec == std::errc() && ptr == last && first != last;
}

}  // namespace waybook
