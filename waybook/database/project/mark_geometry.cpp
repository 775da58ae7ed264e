/*
 * Turns stored point bytes into points and tells their shape from the count and the two ends.
 */
#include "database/project/mark_geometry.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>

namespace waybook {

TArrayExtended DecodeMarkPoints(std::string_view bytes) {
  TArrayExtended points;
  DecodeMarkPoints(bytes, points);
  return points;
}

void DecodeMarkPoints(std::string_view bytes, TArrayExtended& points) {
  points.clear();
  // Each record is 10 bytes of longitude, 10 of latitude and 4 not read here; 50 bytes give two
  // points and 2 bytes left over.
  const std::size_t count = bytes.size() / 24;
  points.reserve(count);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < count; ++i) {
    const Extended80 lon = Extended80::FromBytes(data + 24 * i);
    const Extended80 lat = Extended80::FromBytes(data + 24 * i + 10);
    if (lon.IsNaN() || lat.IsNaN()) break;
    points.push_back({lon.ToDouble(), lat.ToDouble(), lon, lat});
  }
}

bool AllFinite(const TArrayExtended& points) {
  return std::all_of(points.begin(), points.end(), [](const TMarkPoint& p) {
    return std::isfinite(p.Lat) && std::isfinite(p.Lon);
  });
}

TMarkShape MarkShape(const TArrayExtended& points) {
  if (points.empty()) return TMarkShape::msNone;
  // Must come before the comparison of the ends, since a lone point equals itself and would pass
  // for a polygon.
  if (points.size() == 1) return TMarkShape::msPoint;
  const TMarkPoint& first = points.front();
  const TMarkPoint& last = points.back();
  if (first.StoredLon == last.StoredLon && first.StoredLat == last.StoredLat) {
    return TMarkShape::msPolygon;
  }
  return TMarkShape::msPolyline;
}

}  // namespace waybook
