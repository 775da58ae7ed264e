#pragma once
// A mark's point list ("lonlatarr") and its shape.

#include <cstdint>
#include <string_view>
#include <vector>

#include "database/datapacket/extended80.h"

namespace waybook {

struct TMarkPoint {
  double Lon = 0;  // degrees, east positive
  double Lat = 0;  // degrees, north positive
  Extended80 StoredLon;
  Extended80 StoredLat;
};

using TArrayExtended = std::vector<TMarkPoint>;

// Decodes the 24-byte point records up to the first one holding a NaN;
// bytes after the last whole record are ignored.
TArrayExtended DecodeMarkPoints(std::string_view bytes);
// The same into `points`, whose memory is reused.
void DecodeMarkPoints(std::string_view bytes, TArrayExtended& points);

// Every point holds values a double can (no 80-bit value beyond one).
bool AllFinite(const TArrayExtended& points);

enum class TMarkShape { msNone, msPoint, msPolyline, msPolygon };

// One point: a point; two or more whose last equals the first (exactly, on
// the stored values): a polygon; else a polyline; none: an empty list.
TMarkShape MarkShape(const TArrayExtended& points);

}  // namespace waybook
