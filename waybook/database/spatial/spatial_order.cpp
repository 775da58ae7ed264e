#include "database/spatial/spatial_order.h"

#include <array>

namespace waybook::spatial {

namespace {

// The bits of a 16-bit value spread to the even bits of 32.
std::uint32_t Spread(std::uint32_t v) {
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  return (v | (v << 1)) & 0x55555555u;
}

}  // namespace

// Without a branch a bit: the orientations of all the levels by a prefix
// scan over the bits (as in "Fast Hilbert curve generation", a public
// domain method), the same as the turn-by-turn walk
//   for each bit s, high to low: rx = x & s, ry = y & s,
//   d += s * s * ((3 * rx) ^ ry); if !ry { if rx { x = ~x, y = ~y } swap(x, y) }.
std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y) {
  std::uint32_t A, B, C, D;
  {
    const std::uint32_t a = x ^ y, b = 0xFFFFu ^ a, c = 0xFFFFu ^ (x | y), d = x & (y ^ 0xFFFFu);
    A = a | (b >> 1);
    B = (a >> 1) ^ a;
    C = ((c >> 1) ^ (b & (d >> 1))) ^ c;
    D = ((a & (c >> 1)) ^ (d >> 1)) ^ d;
  }
  for (const int shift : {2, 4}) {
    const std::uint32_t a = A, b = B, c = C, d = D;
    A = (a & (a >> shift)) ^ (b & (b >> shift));
    B = (a & (b >> shift)) ^ (b & ((a ^ b) >> shift));
    C ^= (a & (c >> shift)) ^ (b & (d >> shift));
    D ^= (b & (c >> shift)) ^ ((a ^ b) & (d >> shift));
  }
  {
    const std::uint32_t a = A, b = B, c = C, d = D;
    C ^= (a & (c >> 8)) ^ (b & (d >> 8));
    D ^= (b & (c >> 8)) ^ ((a ^ b) & (d >> 8));
  }
  const std::uint32_t a = C ^ (C >> 1), b = D ^ (D >> 1);
  const std::uint32_t i0 = x ^ y, i1 = b | (0xFFFFu ^ (i0 | a));
  return (Spread(i1) << 1) | Spread(i0);
}

// Radix sort of (key, position) pairs by key, a byte at a time; equal keys
// keep their order.
std::vector<std::uint32_t> SpatialOrder(const std::vector<FixedBox>& boxes) {
  struct Item {
    std::uint32_t key;
    std::uint32_t position;
  };
  std::vector<Item> items(boxes.size()), spare(boxes.size());
  std::size_t empty = 0;
  std::size_t placed = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const FixedBox& b = boxes[i];
    if (b.Empty()) {
      ++empty;
      continue;
    }
    const std::uint32_t x = (b.x0 >> 1) + (b.x1 >> 1), y = (b.y0 >> 1) + (b.y1 >> 1);
    // Cells of 1/4096 of the world a side are fine enough for pages of
    // a few dozen marks, and their 24-bit positions sort in three passes.
    items[placed++] = {HilbertIndex(x >> 20, y >> 20), std::uint32_t(i)};
  }
  items.resize(placed);
  spare.resize(placed);
  for (int shift = 0; shift < 24; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const Item& item : items) ++start[((item.key >> shift) & 0xFF) + 1];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const Item& item : items) spare[start[(item.key >> shift) & 0xFF]++] = item;
    items.swap(spare);
  }
  std::vector<std::uint32_t> order;
  order.reserve(boxes.size());
  for (const Item& item : items) order.push_back(item.position);
  if (empty > 0) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].Empty()) order.push_back(std::uint32_t(i));
    }
  }
  return order;
}

}  // namespace waybook::spatial
