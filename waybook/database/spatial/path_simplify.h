#pragma once
// Fewer vertices for a path or an area drawn at a zoom: Douglas-Peucker on
// pixel positions.

#include <cstdint>
#include <span>
#include <vector>

namespace waybook::spatial {

struct Pixel {
  double x = 0;
  double y = 0;
};

// The positions of the vertices to keep, in order: none of the others lies
// farther than `tolerance` from the line between the kept ones around it.
// The first and the last are always kept; a ring (its last vertex the
// first again) keeps at least three besides the closing one when it has
// them, so that it stays an area.
std::vector<std::uint32_t> SimplifiedIndices(std::span<const Pixel> points, double tolerance,
                                             bool ring);

}  // namespace waybook::spatial
