#pragma once
// An order of boxes in which neighbours on the map are neighbours in the
// order: along the Hilbert curve through their centres.

#include <cstdint>
#include <vector>

#include "database/spatial/web_mercator.h"

namespace waybook::spatial {

// The position of the cell (x, y) of a 65536 x 65536 grid on the Hilbert
// curve; the cells of the 2^k x 2^k square at (0, 0) come first.
std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y);

// The positions of the boxes, ordered along the Hilbert curve through their
// centres; empty boxes come last, in their order.
std::vector<std::uint32_t> SpatialOrder(const std::vector<FixedBox>& boxes);

}  // namespace waybook::spatial
