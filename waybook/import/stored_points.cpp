/*
 * Packs imported points into the byte string of the marks table and finds a mark's extremes. The
 * extended values are built with integer arithmetic on the bits of each double and written low
 * byte first, so no 80-bit type of the compiler is needed.
 */
#include "import/stored_points.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace waybook {
namespace {

// The x87 form of a finite double; every double has an exact one. Zero keeps
// its sign; a subnormal double becomes a normal extended value.
void appendExtended(std::string& out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  std::uint64_t significand = 0;
  int biased = 0;
  if (exponent != 0) {
    // Only the bias changes: 1.0 has exponent 1023 and gets 16383, with significand
    // 0x8000000000000000. A zero takes neither branch and keeps both at 0.
    biased = exponent - 1023 + 16383;
    significand = 0x8000000000000000ull | (fraction << 11);
  } else if (fraction != 0) {
    // Moves the highest set bit up to bit 63 and lowers the exponent to match: fraction 1 gives
    // shift 63 and exponent 15361 - 52 = 15309.
    const int shift = std::countl_zero(fraction);
    significand = fraction << shift;
    biased = (1 - 1023 + 16383) - (shift - 11);
  }
  const unsigned signExponent = (negative ? 0x8000u : 0u) | static_cast<unsigned>(biased);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((significand >> (8 * i)) & 0xFF);
  out += static_cast<char>(signExponent & 0xFF);
  out += static_cast<char>(signExponent >> 8);
}

}  // namespace

std::string EncodeStoredPoints(const std::vector<TImportPoint>& points) {
  std::string bytes;
  bytes.reserve(points.size() * 24);
  for (const TImportPoint& p : points) {
    appendExtended(bytes, p.Lon);
    appendExtended(bytes, p.Lat);
    bytes.append(4, '\0');
  }
  return bytes;
}

TMarkBounds MarkBounds(const std::vector<TImportPoint>& points) {
  TMarkBounds b{points.front().Lon, points.front().Lat, points.front().Lon, points.front().Lat};
  for (const TImportPoint& p : points) {
    b.West = std::min(b.West, p.Lon);
    b.East = std::max(b.East, p.Lon);
    b.North = std::max(b.North, p.Lat);
    b.South = std::min(b.South, p.Lat);
  }
  return b;
}

}  // namespace waybook
