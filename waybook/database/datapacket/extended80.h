#pragma once
// The 80-bit x87 extended floating-point value of the file forms.

#include <cstdint>

namespace waybook {

// An 80-bit x87 extended value as stored: the 64-bit significand with its
// explicit integer bit, then the sign and the 15-bit biased exponent.
struct Extended80 {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;

  static Extended80 FromBytes(const unsigned char* bytes) {
    Extended80 v;
    for (int i = 7; i >= 0; --i) v.significand = (v.significand << 8) | bytes[i];
    v.signExponent = std::uint16_t(bytes[8] | (bytes[9] << 8));
    return v;
  }
  bool IsNaN() const {
    return (signExponent & 0x7FFF) == 0x7FFF && (significand & 0x7FFFFFFFFFFFFFFFull) != 0;
  }
  // The nearest double (infinities and zeros keep their sign).
  double ToDouble() const;
  // Exact equality of the stored values; plus and minus zero are equal.
  bool operator==(const Extended80& other) const;
};

}  // namespace waybook
