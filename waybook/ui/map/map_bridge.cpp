/*
 * Filters the map page's calls before they become signals: the small predicates here check the
 * arguments, and a failed check ends the call with no signal and no error. Ids are converted to
 * 64-bit integers only after their check, while versions and generations travel on as doubles.
 */
#include "ui/map/map_bridge.h"

#include <cmath>

namespace waybook {
namespace {

// Ids, record versions and data generations: whole numbers a double holds
// exactly.
constexpr double kMaxWhole = 9007199254740992.0;  // 2^53

// Rejects fractions, NaN and infinities. The bound also keeps the later cast to std::int64_t in
// range, since casting an oversized double is undefined. Negative whole numbers pass.
bool Whole(double value) {
  return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kMaxWhole;
}

bool Version(double version, double generation) {
  return Whole(version) && version >= 0 && Whole(generation) && generation >= 0;
}

// Limits the length alone, in UTF-16 units; the JSON inside is not parsed here.
bool PointsText(const QString& points) { return points.size() <= kMapMaxPointsText; }

}  // namespace

bool InMapRange(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= kMapMaxLat &&
         std::fabs(lon) <= kMapMaxLon;
}

void MapBridge::viewChanged(double west, double south, double east, double north, int zoom,
                            int width, int height) {
  if (!InMapRange(south, west) || !InMapRange(north, east) || south > north || west > east ||
      zoom < 0 || zoom > kMapMaxZoom || width <= 0 || width > kMapMaxPixels || height <= 0 ||
      height > kMapMaxPixels) {
    return;
  }
  emit ViewChanged(west, south, east, north, zoom, width, height);
}

void MapBridge::areaSelected(double south, double west, double north, double east) {
  // A box across the date line must come as 170 to 190; given as 170 to -170 it has west > east
  // and is dropped.
  if (!InMapRange(south, west) || !InMapRange(north, east) || south > north || west > east) return;
  emit AreaSelected(south, west, north, east);
}

void MapBridge::markClicked(double id) {
  if (Whole(id)) emit MarkClicked(std::int64_t(id));
}

void MapBridge::pointMoved(double id, double lat, double lon, double version, double generation) {
  if (!Whole(id) || !InMapRange(lat, lon) || !Version(version, generation)) return;
  emit PointMoved(std::int64_t(id), lat, lon, version, generation);
}

void MapBridge::verticesEdited(double id, const QString& points, double version,
                               double generation) {
  if (!Whole(id) || !PointsText(points) || !Version(version, generation)) return;
  emit VerticesEdited(std::int64_t(id), points, version, generation);
}

void MapBridge::markPlaced(const QString& kind, const QString& points) {
  const bool known = kind == QLatin1StringView("p") || kind == QLatin1StringView("l") ||
                     kind == QLatin1StringView("a");
  if (known && PointsText(points)) emit MarkPlaced(kind, points);
}

}  // namespace waybook
