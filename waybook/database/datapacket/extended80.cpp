/*
 * Converts stored 80-bit values to double and compares them by their stored parts.
 */
#include "database/datapacket/extended80.h"

#include <cmath>
#include <limits>

namespace waybook {

double Extended80::ToDouble() const {
  const bool negative = (signExponent & 0x8000) != 0;
  const int exponent = signExponent & 0x7FFF;
  double magnitude;
  if (exponent == 0x7FFF) {
    magnitude = (significand & 0x7FFFFFFFFFFFFFFFull) == 0
                    ? std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::quiet_NaN();
  } else {
    // value = significand * 2^(exponent - 16383 - 63); denormals use exponent 1.
    const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // For 1.0 the significand is 2^63 and the exponent 16383, so e is -63 and the result 1. Values
    // too large for a double become infinity.
    magnitude = std::ldexp(static_cast<double>(significand), e);
  }
  return negative ? -magnitude : magnitude;
}

bool Extended80::operator==(const Extended80& other) const {
  const bool zero = significand == 0 && (signExponent & 0x7FFF) == 0;
  const bool otherZero = other.significand == 0 && (other.signExponent & 0x7FFF) == 0;
  // Zeros are settled first because their sign bits may differ. Below, a NaN equals another with
  // identical bits, unlike with double.
  if (zero || otherZero) return zero && otherZero;
  return significand == other.significand && signExponent == other.signExponent;
}

}  // namespace waybook
