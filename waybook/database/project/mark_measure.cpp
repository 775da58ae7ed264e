/*
 * Sorts a mark by shape and has GeographicLib compute its length and area; marks with unusable
 * coordinates return early, without measures.
 */
#include "database/project/mark_measure.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>

namespace waybook {

TMarkMeasure MeasureMark(const TArrayExtended& points) {
  TMarkMeasure measure;
  measure.Shape = MarkShape(points);
  const bool area = measure.Shape == TMarkShape::msPolygon;
  // A square stored as five points counts four; PolygonArea closes the ring itself.
  measure.Points = points.size() - (area ? 1 : 0);
  measure.Finite = AllFinite(points);
  for (const TMarkPoint& p : points) {
    // Latitudes beyond 90 degrees have no place on the ellipsoid, so they also rule out measures.
    if (!std::isfinite(p.Lat) || !std::isfinite(p.Lon) || std::abs(p.Lat) > 90) {
      measure.Finite = false;
    }
  }
  if (!measure.Finite || points.empty()) return measure;
  if (measure.Shape == TMarkShape::msPoint) {
    measure.Lat = points.front().Lat;
    measure.Lon = points.front().Lon;
    return measure;
  }
  GeographicLib::PolygonArea polygon(GeographicLib::Geodesic::WGS84(), !area);
  for (std::size_t i = 0; i < measure.Points; ++i) polygon.AddPoint(points[i].Lat, points[i].Lon);
  double perimeter = 0, signedArea = 0;
  polygon.Compute(false, true, perimeter, signedArea);
  measure.Length = perimeter;
  // The area's sign follows the direction of the outline, so it is dropped.
  measure.Area = area ? std::abs(signedArea) : 0;
  return measure;
}

}  // namespace waybook
