/*
 * Turns the points of an edited or newly placed mark into the bytes and bounds the table stores.
 * StoredBytes serves both entry points: it checks the count, reuses the old records of unmoved
 * vertices, encodes the others and hands back the same points as doubles, from which
 * SetPointFields takes the bounds. SetMarkPoints opens and posts its own edit, while
 * FillPlacedMark only fills the record and leaves posting to its caller.
 */
#include "ui/map/map_mark_edits.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "import/stored_points.h"

namespace waybook {
namespace {

constexpr std::size_t kPointRecordSize = 24;

std::size_t MinimumPoints(TMarkShape shape) {
  switch (shape) {
    case TMarkShape::msPolygon:
      return 3;
    case TMarkShape::msPolyline:
      return 2;
    default:
      return 1;
  }
}

TImportPoint Normalized(const GeoPoint& point) {
  if (!std::isfinite(point.lat) || !std::isfinite(point.lon)) {
    throw Error(Message(
        QT_TRANSLATE_NOOP("waybook", "A point placed on the map has no valid coordinates")));
  }
  // Takes off the nearest whole turn: 190 becomes -170. A tie goes to the even multiple, so 540
  // gives 540 - 720 = -180, which the next line turns into 180.
  double lon = std::remainder(point.lon, 360.0);
  if (lon == -180.0 && point.lon > 0) lon = 180.0;
  return {lon, std::clamp(point.lat, -90.0, 90.0)};
}

// The new "lonlatarr": a vertex with the same doubles as a stored one takes
// that one's bytes, so that what was not moved is not rounded.
std::string StoredBytes(std::string_view old, TMarkShape shape, const std::vector<GeoPoint>& points,
                        std::vector<TImportPoint>& placed) {
  const TArrayExtended decoded = DecodeMarkPoints(old);
  // A mark may keep fewer points than its shape needs when it had no more.
  const std::size_t had =
      shape == TMarkShape::msPolygon && !decoded.empty() ? decoded.size() - 1 : decoded.size();
  // A stored area of two vertices and a closing point has had = 2, so two points are still
  // accepted though the shape needs three, but one is refused. With nothing stored the full
  // minimum holds.
  if (points.empty() || (points.size() < MinimumPoints(shape) && points.size() < had) ||
      (points.size() < MinimumPoints(shape) && decoded.empty())) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "A mark on the map needs at least %1 points"),
                        {std::to_string(MinimumPoints(shape))}));
  }
  // The views point into old, which must outlive this map. For repeated coordinates emplace keeps
  // the first record.
  std::map<std::pair<double, double>, std::string_view> kept;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    kept.emplace(std::pair(decoded[i].Lon, decoded[i].Lat),
                 old.substr(i * kPointRecordSize, kPointRecordSize));
  }
  std::string bytes;
  bytes.reserve((points.size() + 1) * kPointRecordSize);
  placed.clear();
  for (const GeoPoint& point : points) {
    // A vertex the map left where it was keeps its bytes as they are, even
    // outside the usual ranges; one it moved is stored in them.
    if (!std::isfinite(point.lat) || !std::isfinite(point.lon)) Normalized(point);  // throws
    // Non-finite values must be thrown out before this lookup: NaN breaks the ordering the map
    // relies on and could match a wrong key.
    const auto found = kept.find({point.lon, point.lat});
    if (found != kept.end()) {
      placed.push_back({point.lon, point.lat});
      bytes += found->second;
      continue;
    }
    const TImportPoint p = Normalized(point);
    placed.push_back(p);
    bytes += EncodeStoredPoints({p});
  }
  if (shape == TMarkShape::msPolygon) {
    // The closing point is the first, byte for byte.
    bytes += bytes.substr(0, kPointRecordSize);
    placed.push_back(placed.front());
  }
  return bytes;
}

void SetPointFields(DataTable& marks, std::string_view bytes,
                    const std::vector<TImportPoint>& placed) {
  marks.SetBytes(marks.Field("lonlatarr"), bytes);
  const TMarkBounds bounds = MarkBounds(placed);
  marks.SetFloat(marks.Field("lonL"), bounds.West);
  marks.SetFloat(marks.Field("latT"), bounds.North);
  marks.SetFloat(marks.Field("LonR"), bounds.East);
  marks.SetFloat(marks.Field("LatB"), bounds.South);
}

}  // namespace

void SetMarkPoints(DataTable& marks, DataTable::Bookmark mark, TMarkShape shape,
                   const std::vector<GeoPoint>& points) {
  const std::size_t field = marks.Field("lonlatarr");
  std::vector<TImportPoint> placed;
  const Record& record = marks.RecordAt(mark);
  // Points that are refused throw here, before EditBookmark, so there is no edit to cancel.
  const std::string bytes = StoredBytes(
      record.IsNull(field) ? std::string_view() : record.Raw(field), shape, points, placed);
  marks.EditBookmark(mark);
  try {
    SetPointFields(marks, bytes, placed);
    marks.Post();
  } catch (...) {
    marks.Cancel();
    throw;
  }
}

void FillPlacedMark(DataTable& marks, TMarkShape shape, const std::vector<GeoPoint>& points) {
  std::vector<TImportPoint> placed;
  // With no old bytes every vertex is encoded afresh and the shape's minimum applies in full.
  const std::string bytes = StoredBytes({}, shape, points, placed);
  SetPointFields(marks, bytes, placed);
  marks.SetBoolean(marks.Field("visible"), true);
}

std::vector<GeoPoint> EditablePoints(const TArrayExtended& points, TMarkShape shape) {
  std::vector<GeoPoint> out;
  out.reserve(points.size());
  for (const TMarkPoint& p : points) out.push_back({p.Lat, p.Lon});
  // A lone point is kept, so that a one-point ring does not become empty.
  if (shape == TMarkShape::msPolygon && out.size() > 1) out.pop_back();
  return out;
}

}  // namespace waybook
