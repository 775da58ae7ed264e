/*
 * Answers from cell counts alone, so the cost follows the area's size, not the number of marks.
 */
#include "database/spatial/density_grid.h"

namespace waybook::spatial {

std::size_t DensityGrid::Estimate(const FixedBox& area) const {
  if (area.Empty()) return 0;
  std::size_t total = 0;
  // The last row is included: y0 0x00FFFFFF and y1 0x01000000 read rows 0 and 1.
  for (std::uint32_t y = area.y0 >> kShift; y <= area.y1 >> kShift; ++y) {
    const std::uint32_t* row = counts_.data() + std::size_t(y) * kSide;
    for (std::uint32_t x = area.x0 >> kShift; x <= area.x1 >> kShift; ++x) total += row[x];
  }
  return total;
}

}  // namespace waybook::spatial
