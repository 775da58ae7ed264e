#include "database/table/name_collation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/datapacket/cp1251.h"

namespace waybook {
namespace {

constexpr unsigned char kCapitalYo = 0xA8;  // Ё
constexpr unsigned char kSmallYo = 0xB8;    // ё
constexpr unsigned char kSmallIe = 0xE5;    // е
// A number longer than this goes on as a number of its own, so that its
// length and leading zeros fit in a key byte each.
constexpr std::size_t kLongestNumber = 32;

struct Collation {
  std::array<char32_t, 256> codePoint{};  // the folded byte's code point
  std::array<unsigned char, 256> rank{};  // from 1, in code point order
  std::array<unsigned char, 256> fold{};
};

Collation makeCollation() {
  Collation c;
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const bool yo = byte == kCapitalYo || byte == kSmallYo;
    c.codePoint[b] = Cp1251LowerCodePoint(yo ? kSmallIe : byte);
    const int folded = UnicodeToCp1251(c.codePoint[b]);
    c.fold[b] = folded < 0 ? byte : static_cast<unsigned char>(folded);
  }
  std::vector<char32_t> sorted(c.codePoint.begin(), c.codePoint.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // Lower-casing joins at least the 64 Cyrillic pairs: far fewer than 255.
  for (unsigned b = 0; b < 256; ++b) {
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), c.codePoint[b]);
    c.rank[b] = static_cast<unsigned char>(1 + (at - sorted.begin()));
  }
  return c;
}

const Collation& collation() {
  static const Collation c = makeCollation();
  return c;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number that starts at `begin`: its leading zeros and the digits after them.
struct Number {
  std::size_t end = 0;
  std::size_t zeros = 0;
  std::string_view digits;
};

Number numberAt(std::string_view name, std::size_t begin) {
  const std::size_t last = std::min(name.size(), begin + kLongestNumber);
  std::size_t i = begin;
  while (i < last && name[i] == '0') ++i;
  const std::size_t first = i;
  while (i < last && isDigit(name[i])) ++i;
  return {i, first - begin, name.substr(first, i - first)};
}

int sign(std::ptrdiff_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

const std::array<unsigned char, 256>& NameFoldTable() { return collation().fold; }

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
  const auto& codePoint = collation().codePoint;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const Number x = numberAt(a, i), y = numberAt(b, j);
      if (x.digits.size() != y.digits.size()) {
        return x.digits.size() < y.digits.size() ? -1 : 1;
      }
      if (const int c = x.digits.compare(y.digits); c != 0) return c < 0 ? -1 : 1;
      if (x.zeros != y.zeros) return x.zeros < y.zeros ? -1 : 1;
      i = x.end;
      j = y.end;
      continue;
    }
    const char32_t x = codePoint[static_cast<unsigned char>(a[i])];
    const char32_t y = codePoint[static_cast<unsigned char>(b[j])];
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  return sign(std::ptrdiff_t(a.size() - i) - std::ptrdiff_t(b.size() - j));
}

// Byte by byte by the code points `codePoint` gives, a shorter text before
// a longer one that starts with it.
template <typename CodePoint>
int compareByCodePoints(std::string_view a, std::string_view b, CodePoint codePoint) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t x = codePoint(static_cast<unsigned char>(a[i]));
    const char32_t y = codePoint(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return sign(std::ptrdiff_t(a.size()) - std::ptrdiff_t(b.size()));
}

int CompareNames(std::string_view a, std::string_view b) {
  if (const int c = CompareNamesIgnoringCase(a, b); c != 0) return c;
  return compareByCodePoints(a, b, Cp1251ToUnicode);
}

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  return compareByCodePoints(a, b, Cp1251LowerCodePoint);
}

// A letter is its rank; a number is the rank of "0", then its length and
// its digits, then its leading zeros, each length one more than it is.
std::size_t NameCollationKey(std::string_view name, unsigned char* out, std::size_t limit) {
  const auto& rank = collation().rank;
  std::size_t n = 0;
  const auto put = [&](unsigned char byte) {
    if (n < limit) out[n++] = byte;
  };
  for (std::size_t i = 0; i < name.size() && n < limit;) {
    if (!isDigit(name[i])) {
      out[n++] = rank[static_cast<unsigned char>(name[i++])];
      continue;
    }
    const Number number = numberAt(name, i);
    put(rank['0']);
    put(static_cast<unsigned char>(number.digits.size() + 1));
    for (const char digit : number.digits) put(rank[static_cast<unsigned char>(digit)]);
    put(static_cast<unsigned char>(number.zeros + 1));
    i = number.end;
  }
  return n;
}

void AppendNameCollationKey(std::string_view name, std::string& out) {
  // A name's key takes at most four bytes a character (a lone digit).
  const std::size_t at = out.size();
  out.resize(at + 4 * name.size());
  const std::size_t n =
      NameCollationKey(name, reinterpret_cast<unsigned char*>(out.data() + at), out.size() - at);
  out.resize(at + n);
}

}  // namespace waybook
