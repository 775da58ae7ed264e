/*
 * Picks the vertices of a path or ring worth drawing. SimplifiedIndices flags the ends in `keep`,
 * adds two split points for a ring, and lets Reduce flag more between them; the flagged indices
 * come out in ascending order. Distances are compared as squares, which saves the roots.
 */
#include "database/spatial/path_simplify.h"

#include <algorithm>
#include <utility>

namespace waybook::spatial {
namespace {

double SquaredDistance(const Pixel& p, const Pixel& a, const Pixel& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  // Clamping measures to the segment, not the endless line. When both ends coincide t stays 0,
  // giving the distance to a.
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// The vertex of (first, last) farthest from the line between them, and
// its squared distance; `first` when there is none.
std::pair<std::size_t, double> Farthest(std::span<const Pixel> points, std::size_t first,
                                        std::size_t last) {
  // Starting at -1 lets a vertex at distance 0 win, so `first` comes back just for an empty range.
  std::pair<std::size_t, double> best{first, -1};
  for (std::size_t i = first + 1; i < last; ++i) {
    const double d = SquaredDistance(points[i], points[first], points[last]);
    if (d > best.second) best = {i, d};
  }
  return best;
}

void Reduce(std::span<const Pixel> points, std::size_t first, std::size_t last, double tolerance2,
            std::vector<char>& keep) {
  // A list instead of recursion, so a long path cannot exhaust the call stack.
  std::vector<std::pair<std::size_t, std::size_t>> pending{{first, last}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    const auto [at, distance] = Farthest(points, a, b);
    if (at == a || distance <= tolerance2) continue;
    keep[at] = 1;
    pending.push_back({a, at});
    pending.push_back({at, b});
  }
}

}  // namespace

std::vector<std::uint32_t> SimplifiedIndices(std::span<const Pixel> points, double tolerance,
                                             bool ring) {
  const std::size_t n = points.size();
  std::vector<std::uint32_t> kept;
  // Four ring points are three corners and the closing one, with nothing to spare.
  if (n <= 2 || (ring && n <= 4)) {
    for (std::size_t i = 0; i < n; ++i) kept.push_back(std::uint32_t(i));
    return kept;
  }
  std::vector<char> keep(n, 0);
  keep.front() = keep.back() = 1;
  const double tolerance2 = tolerance * tolerance;
  if (ring) {
    // The closing vertex is the first again: split at the vertex farthest
    // from it, then at the one farthest from that chord, whatever the
    // tolerance.
    std::size_t far = 1;
    double farthest = -1;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const double dx = points[i].x - points[0].x, dy = points[i].y - points[0].y;
      if (dx * dx + dy * dy > farthest) {
        farthest = dx * dx + dy * dy;
        far = i;
      }
    }
    keep[far] = 1;
    const auto left = Farthest(points, 0, far);
    const auto right = Farthest(points, far, n - 1);
    // A side without inner vertices scores -1 and loses: with n = 5 and far = 1, left is {0, -1}
    // and right gives vertex 2 or 3.
    const std::size_t third = left.second >= right.second ? left.first : right.first;
    if (third != 0 && third != far) keep[third] = 1;
    // Collected before Reduce adds flags, so the spans run between the fixed points.
    std::vector<std::size_t> marks;
    for (std::size_t i = 0; i < n; ++i) {
      if (keep[i]) marks.push_back(i);
    }
    for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
      Reduce(points, marks[k], marks[k + 1], tolerance2, keep);
    }
  } else {
    Reduce(points, 0, n - 1, tolerance2, keep);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) kept.push_back(std::uint32_t(i));
  }
  return kept;
}

}  // namespace waybook::spatial
