#pragma once
// Building "lonlatarr" values: 24-byte records of two 80-bit extended values
// (longitude, latitude) and four bytes without meaning, little-endian.

#include <array>
#include <cstdint>
#include <string>

namespace waybook::generator {

inline constexpr std::size_t kPointRecordSize = 24;

// The x87 80-bit form of a double, byte by byte: bytes 0-7 the significand
// with its explicit integer bit, bytes 8-9 the biased exponent with the sign
// in the top bit. Every double has an exact 80-bit form; a NaN becomes the
// quiet NaN with the double's sign.
std::array<unsigned char, 10> EncodeExtended80(double value);

// Appends one point record; the four trailing bytes are `filler`.
void AppendPointRecord(std::string& out, double lon, double lat, std::uint32_t filler = 0);

}  // namespace waybook::generator
