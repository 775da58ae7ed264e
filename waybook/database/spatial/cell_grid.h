#pragma once
// The cells of a view's clustering grid and what each one gathers: how
// many marks, the sum of their centres, their bounds, and its first mark
// (all in the view's pixel coordinates).

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace waybook::spatial {

struct CellMembers {
  std::int64_t cx = 0, cy = 0;
  std::uint32_t count = 0;
  std::uint32_t first = 0;      // the entry of the first mark
  std::uint8_t firstFrame = 0;  // the frame it was found in
  bool single = false;          // its one mark is given singly
  bool merged = false;          // taken into another cell's cluster
  double sumX = 0, sumY = 0;
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;

  void Add(std::uint32_t entry, std::uint8_t frame, double x0, double y0, double x1, double y1) {
    if (count++ == 0) {
      first = entry;
      firstFrame = frame;
    }
    sumX += (x0 + x1) / 2;
    sumY += (y0 + y1) / 2;
    minX = x0 < minX ? x0 : minX;
    minY = y0 < minY ? y0 : minY;
    maxX = x1 > maxX ? x1 : maxX;
    maxY = y1 > maxY ? y1 : maxY;
  }
  void Merge(const CellMembers& other);
};

// The cells [cx0, cx1] x [cy0, cy1]; a cell asked for outside them is the
// nearest one inside. Only the cells given marks take memory beyond an
// index of 4 bytes a cell (or a hash for a grid too large for one).
class CellGrid {
 public:
  CellGrid(std::int64_t cx0, std::int64_t cy0, std::int64_t cx1, std::int64_t cy1);
  CellMembers& At(std::int64_t cx, std::int64_t cy);
  // The cell, or nullptr when it has no marks.
  CellMembers* Find(std::int64_t cx, std::int64_t cy);
  std::vector<CellMembers>& Cells() { return cells_; }

 private:
  std::uint32_t* place(std::int64_t cx, std::int64_t cy, bool add);

  std::int64_t cx0_, cy0_, cx1_, cy1_;
  std::int64_t width_;
  std::vector<std::uint32_t> dense_;  // cell slot + 1, 0: none
  std::unordered_map<std::uint64_t, std::uint32_t> sparse_;
  std::vector<CellMembers> cells_;
};

}  // namespace waybook::spatial
