#pragma once
// The changes made to a mark on the map: a point moved, an area's or a
// path's vertices moved, inserted or deleted, a new mark placed. Each sets
// "lonlatarr" and the bounds "lonL", "latT", "LonR", "LatB" as an import
// computes them. Vertices the map left where they were keep their stored
// 80-bit values byte for byte; moved ones store the map's double exactly.

#include <vector>

#include "database/project/mark_geometry.h"
#include "database/spatial/mark_index.h"
#include "database/table/data_table.h"

namespace waybook {

// Points as the map gives them: an area's ring without its closing point
// (it is added, equal to the first), longitudes brought into -180..180 and
// latitudes into -90..90. Throws when there are fewer than the shape needs
// (1 for a point, 2 for a path, 3 for an area). The table must be browsing.
void SetMarkPoints(DataTable& marks, DataTable::Bookmark mark, TMarkShape shape,
                   const std::vector<GeoPoint>& points);

// The same for the record being inserted, which is also made visible.
void FillPlacedMark(DataTable& marks, TMarkShape shape, const std::vector<GeoPoint>& points);

// The points of a mark as the map edits them: an area's ring without its
// closing point.
std::vector<GeoPoint> EditablePoints(const TArrayExtended& points, TMarkShape shape);

}  // namespace waybook
