/*
 * Derives the box under which the index files a mark. MarkFields looks the field positions up by
 * name once, so that reading a record needs no name lookup. MarkBox then checks for a usable first
 * point, prefers the four stored bounds, and decodes the points only as a fallback, which spares
 * most of the work when the bounds are filled in.
 */
#include "database/spatial/mark_bounds.h"

#include <algorithm>
#include <cmath>

#include "database/datapacket/extended80.h"
#include "database/project/mark_geometry.h"

namespace waybook::spatial {

MarkFields::MarkFields(const DataTable& marks)
    : id(marks.Field("id")),
      name(marks.Field("name")),
      lonlatarr(marks.Field("lonlatarr")),
      lonL(marks.Field("lonL")),
      latT(marks.Field("latT")),
      lonR(marks.Field("LonR")),
      latB(marks.Field("LatB")),
      picname(marks.Field("picname")),
      categoryid(marks.Field("categoryid")) {}

namespace {

// The first point record holds no NaN (DecodeMarkPoints stops at one).
bool HasPoints(std::string_view bytes) {
  // The reads below start at bytes 0 and 10, so the length has to be tested first; a null field
  // arrives as an empty view and stops here.
  if (bytes.size() < 24) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  return !Extended80::FromBytes(data).IsNaN() && !Extended80::FromBytes(data + 10).IsNaN();
}

FixedBox BoxOfPoints(std::string_view bytes) {
  const TArrayExtended points = DecodeMarkPoints(bytes);
  double west = INFINITY, east = -INFINITY, south = INFINITY, north = -INFINITY;
  for (const TMarkPoint& p : points) {
    if (!std::isfinite(p.Lon) || !std::isfinite(p.Lat)) continue;
    west = std::min(west, p.Lon);
    east = std::max(east, p.Lon);
    south = std::min(south, p.Lat);
    north = std::max(north, p.Lat);
  }
  // Still inverted when no point was finite; a single point gives west == east and passes.
  if (west > east) return {};
  return BoxOfBounds(west, south, east, north);
}

}  // namespace

FixedBox MarkBox(const Record& record, const MarkFields& f) {
  const std::string_view points =
      record.IsNull(f.lonlatarr) ? std::string_view() : record.Raw(f.lonlatarr);
  // Comes before the bounds, so stored bounds without points still give an empty box.
  if (!HasPoints(points)) return {};
  const double west = record.Float(f.lonL);
  const double north = record.Float(f.latT);
  const double east = record.Float(f.lonR);
  const double south = record.Float(f.latB);
  const bool given = !record.IsNull(f.lonL) && !record.IsNull(f.latT) && !record.IsNull(f.lonR) &&
                     !record.IsNull(f.latB) && std::isfinite(west) && std::isfinite(north) &&
                     std::isfinite(east) && std::isfinite(south);
  return given ? BoxOfBounds(west, south, east, north) : BoxOfPoints(points);
}

}  // namespace waybook::spatial
