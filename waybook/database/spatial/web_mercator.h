#pragma once
// Web Mercator coordinates of the marks: the world as the unit square, x
// from the antimeridian eastwards, y from the north edge (85.05112878
// degrees) southwards, and their fixed-point form of 32 bits a side.

#include <cstdint>

namespace waybook::spatial {

inline constexpr double kMercatorMaxLatitude = 85.05112878;

// The longitude clamped to +-180, as [0, 1].
double MercatorX(double lon);
// The latitude clamped to +-kMercatorMaxLatitude, as [0, 1], north at 0.
double MercatorY(double lat);
// The inverses; x may lie outside [0, 1] where the world repeats.
double LongitudeOf(double x);
double LatitudeOf(double y);

// A unit coordinate in 32-bit fixed point (1 becomes the largest value).
std::uint32_t ToFixed(double unit);
inline double FromFixed(std::uint32_t fixed) { return double(fixed) * 0x1p-32; }

// A rectangle in fixed-point coordinates, edges included; empty when x0 > x1.
struct FixedBox {
  std::uint32_t x0 = 1, y0 = 1, x1 = 0, y1 = 0;
  bool Empty() const { return x0 > x1; }
  bool Meets(const FixedBox& o) const {
    return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
  }
  bool operator==(const FixedBox&) const = default;
};

// The fixed-point box of degree bounds (either order of each pair).
FixedBox BoxOfBounds(double west, double south, double east, double north);

}  // namespace waybook::spatial
