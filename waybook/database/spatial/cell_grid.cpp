/*
 * Keeps cells in a vector in the order they are first asked for, and reaches them through slot
 * numbers held in a flat array or, for large grids, a hash. At and Find share one lookup, but only
 * At creates a missing cell.
 */
#include "database/spatial/cell_grid.h"

#include <algorithm>

namespace waybook::spatial {

void CellMembers::Merge(const CellMembers& other) {
  if (other.count == 0) return;
  // Tested before count grows, or an empty cell would keep its default first mark.
  if (count == 0) {
    first = other.first;
    firstFrame = other.firstFrame;
  }
  count += other.count;
  sumX += other.sumX;
  sumY += other.sumY;
  minX = std::min(minX, other.minX);
  minY = std::min(minY, other.minY);
  maxX = std::max(maxX, other.maxX);
  maxY = std::max(maxY, other.maxY);
}

namespace {
constexpr std::int64_t kDenseCells = std::int64_t(1) << 20;
}

CellGrid::CellGrid(std::int64_t cx0, std::int64_t cy0, std::int64_t cx1, std::int64_t cy1)
    : cx0_(cx0),
      cy0_(cy0),
      cx1_(std::max(cx0, cx1)),
      cy1_(std::max(cy0, cy1)),
      width_(cx1_ - cx0_ + 1) {
  const std::int64_t height = cy1_ - cy0_ + 1;
  // Each side is tested first so that the product cannot overflow: 1024 by 1024 cells still get
  // the array, 1025 by 1024 the hash.
  if (width_ <= kDenseCells && height <= kDenseCells && width_ * height <= kDenseCells) {
    dense_.assign(std::size_t(width_ * height), 0);
  }
}

std::uint32_t* CellGrid::place(std::int64_t cx, std::int64_t cy, bool add) {
  const std::int64_t x = std::clamp(cx, cx0_, cx1_) - cx0_;
  const std::int64_t y = std::clamp(cy, cy0_, cy1_) - cy0_;
  if (!dense_.empty()) return &dense_[std::size_t(y * width_ + x)];
  const std::uint64_t key = (std::uint64_t(y) << 32) ^ std::uint64_t(x);
  if (!add) {
    auto it = sparse_.find(key);
    return it == sparse_.end() ? nullptr : &it->second;
  }
  return &sparse_[key];
}

CellMembers& CellGrid::At(std::int64_t cx, std::int64_t cy) {
  std::uint32_t& slot = *place(cx, cy, true);
  if (slot == 0) {
    // This may move the cells: a reference from an earlier At or Find holds only until a new cell
    // is added.
    cells_.emplace_back();
    cells_.back().cx = std::clamp(cx, cx0_, cx1_);
    cells_.back().cy = std::clamp(cy, cy0_, cy1_);
    slot = std::uint32_t(cells_.size());
  }
  return cells_[slot - 1];
}

CellMembers* CellGrid::Find(std::int64_t cx, std::int64_t cy) {
  const std::uint32_t* slot = place(cx, cy, false);
  return slot == nullptr || *slot == 0 ? nullptr : &cells_[*slot - 1];
}

}  // namespace waybook::spatial
