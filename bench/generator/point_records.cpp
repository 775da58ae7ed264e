/*
 * Takes doubles apart bit by bit and packs them as 80-bit extended values into point records.
 * Working on integers keeps the result independent of the compiler's long double and of the
 * machine's byte order.
 */
#include "point_records.h"

#include <bit>

namespace waybook::generator {

std::array<unsigned char, 10> EncodeExtended80(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;

  std::uint64_t significand = 0;
  int extendedExponent = 0;
  if (exponent == 0x7FF) {
    extendedExponent = 0x7FFF;
    significand = fraction == 0 ? 0x8000000000000000ull : 0xC000000000000000ull | (fraction << 11);
  } else if (exponent != 0) {
    // Swaps the exponent bias of the double for the extended one: 1.0 has exponent 1023, which
    // becomes 16383 (0x3FFF) with significand 0x8000000000000000.
    extendedExponent = exponent - 1023 + 16383;
    significand = 0x8000000000000000ull | (fraction << 11);
  } else if (fraction != 0) {
    // A subnormal double is a normal extended value: shift the leading one
    // up to the integer bit and lower the exponent by as much.
    const int shift = std::countl_zero(fraction);
    significand = fraction << shift;
    // The smallest subnormal has fraction 1, so shift is 63 and the exponent is 15361 - 52 =
    // 15309, which stands for 2^-1074.
    extendedExponent = (1 - 1023 + 16383) - (shift - 11);
  }

  std::array<unsigned char, 10> out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(significand >> (8 * i));
  // Zero leaves both parts at 0, so -0.0 differs from 0.0 only in the sign bit set here.
  const unsigned signExponent = (negative ? 0x8000u : 0u) | static_cast<unsigned>(extendedExponent);
  out[8] = static_cast<unsigned char>(signExponent & 0xFF);
  out[9] = static_cast<unsigned char>(signExponent >> 8);
  return out;
}

void AppendPointRecord(std::string& out, double lon, double lat, std::uint32_t filler) {
  for (double v : {lon, lat}) {
    const auto bytes = EncodeExtended80(v);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  for (int i = 0; i < 4; ++i) out += static_cast<char>((filler >> (8 * i)) & 0xFF);
}

}  // namespace waybook::generator
