#pragma once
// What a mark measures on the WGS84 ellipsoid: where a point is, how long a
// path is, how large an area is and how long its outline.

#include "database/project/mark_geometry.h"

namespace waybook {

struct TMarkMeasure {
  TMarkShape Shape = TMarkShape::msNone;
  std::size_t Points = 0;  // an area's corners, its closing point not counted again
  double Lat = 0;          // a point: where it is, degrees
  double Lon = 0;
  double Length = 0;   // a path: metres along its geodesics; an area: its perimeter
  double Area = 0;     // an area: square metres, whichever way round it goes
  bool Finite = true;  // false when a point holds no number a double can: no measures then
};

TMarkMeasure MeasureMark(const TArrayExtended& points);

}  // namespace waybook
