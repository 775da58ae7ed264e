// The order of the index's entries: along the Hilbert curve.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "database/spatial/spatial_order.h"

namespace waybook::spatial {
namespace {

// Checks the curve on a grid of 256 by 256 cells by noting which cell falls on each position and
// then walking the positions in turn, and checks how boxes are sorted along it.
TEST(SpatialOrder, TheHilbertCurveStepsFromEachCellToANeighbour) {
  constexpr std::uint32_t kSide = 256;
  std::vector<std::pair<int, int>> cellAt(kSide * kSide, {-1, -1});
  for (std::uint32_t x = 0; x < kSide; ++x) {
    for (std::uint32_t y = 0; y < kSide; ++y) {
      const std::uint32_t d = HilbertIndex(x, y);
      ASSERT_LT(d, kSide * kSide) << x << "," << y;
      // With 65536 cells in as many positions and none taken twice, every position is filled
      // before the walk.
      ASSERT_EQ(cellAt[d].first, -1) << "twice at " << d;
      cellAt[d] = {int(x), int(y)};
    }
  }
  for (std::size_t d = 1; d < cellAt.size(); ++d) {
    const int step = std::abs(cellAt[d].first - cellAt[d - 1].first) +
                     std::abs(cellAt[d].second - cellAt[d - 1].second);
    ASSERT_EQ(step, 1) << "from " << d - 1 << " to " << d;
  }
  EXPECT_EQ(HilbertIndex(0xFFFF, 0), 0xFFFFFFFFu) << "the curve ends at the far corner";
}

TEST(SpatialOrder, EmptyBoxesComeLastInTheirOrder) {
  const FixedBox empty;
  const std::vector<FixedBox> boxes = {
      empty, {0, 0, 10, 10}, empty, {0xF0000000u, 0, 0xF0000010u, 10}};
  // The result lists indexes into the input: boxes 1 and 3, then the empty 0 and 2 as given.
  EXPECT_EQ(SpatialOrder(boxes), (std::vector<std::uint32_t>{1, 3, 0, 2}));
}

}  // namespace
}  // namespace waybook::spatial
