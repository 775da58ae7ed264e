/*
 * Converts degrees to Web Mercator unit coordinates and back, and unit coordinates to the
 * fixed-point boxes marks are compared by.
 */
#include "database/spatial/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace waybook::spatial {

double MercatorX(double lon) { return (std::clamp(lon, -180.0, 180.0) + 180.0) / 360.0; }

double MercatorY(double lat) {
  // The clamp keeps s off 1 and -1, where the quotient or its logarithm would be infinite.
  const double s = std::sin(std::clamp(lat, -kMercatorMaxLatitude, kMercatorMaxLatitude) *
                            std::numbers::pi / 180);
  return std::clamp(0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi), 0.0, 1.0);
}

double LongitudeOf(double x) { return x * 360.0 - 180.0; }

double LatitudeOf(double y) {
  return std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * 180 / std::numbers::pi;
}

std::uint32_t ToFixed(double unit) {
  // Written as a negation so that NaN gives 0 too; converting it to an integer would be undefined.
  if (!(unit > 0)) return 0;
  if (unit >= 1) return 0xFFFFFFFFu;
  return std::uint32_t(unit * 0x1p32);
}

FixedBox BoxOfBounds(double west, double south, double east, double north) {
  FixedBox box;
  box.x0 = ToFixed(MercatorX(std::min(west, east)));
  box.x1 = ToFixed(MercatorX(std::max(west, east)));
  // y grows southwards, so the larger latitude gives y0.
  const double top = MercatorY(std::max(south, north));
  box.y0 = ToFixed(top);
  box.y1 = south == north ? box.y0 : ToFixed(MercatorY(std::min(south, north)));
  return box;
}

}  // namespace waybook::spatial
