#pragma once
// How many marks lie about a place: counts of the indexed boxes' centres
// on a coarse grid over the world, to tell a view of a few marks from one
// of most of them before walking either.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/spatial/web_mercator.h"

namespace waybook::spatial {

class DensityGrid {
 public:
  static constexpr int kShift = 24;  // 256 cells a side
  static constexpr std::size_t kSide = std::size_t(1) << (32 - kShift);

  DensityGrid() : counts_(kSide * kSide, 0) {}
  void Clear() { counts_.assign(kSide * kSide, 0); }
  void Add(const FixedBox& box) { ++counts_[cellOf(box)]; }
  void Remove(const FixedBox& box) { --counts_[cellOf(box)]; }
  // The marks whose centres lie in the cells the area touches: at least
  // those whose centres lie in the area.
  std::size_t Estimate(const FixedBox& area) const;
  std::size_t MemoryBytes() const { return counts_.capacity() * sizeof(std::uint32_t); }

 private:
  static std::size_t cellOf(const FixedBox& box) {
    const std::uint32_t x = box.x0 / 2 + box.x1 / 2, y = box.y0 / 2 + box.y1 / 2;
    return (std::size_t(y >> kShift) << (32 - kShift)) | (x >> kShift);
  }
  std::vector<std::uint32_t> counts_;
};

}  // namespace waybook::spatial
