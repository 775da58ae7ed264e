#include "ui/start/window_place.h"

#include <algorithm>

namespace waybook {
namespace {

// The start on one axis of a span of `size` meant to begin at `designed`,
// inside the span of `room` from `first`.
int PlaceOnAxis(int designed, int size, int first, int room) {
  if (size >= room) return first;
  return std::clamp(designed, first, first + room - size);
}

}  // namespace

QPoint PlaceInside(const QRect& designed, const QRect& available) {
  if (available.isEmpty() || available.contains(designed)) return designed.topLeft();
  return {PlaceOnAxis(designed.left(), designed.width(), available.left(), available.width()),
          PlaceOnAxis(designed.top(), designed.height(), available.top(), available.height())};
}

}  // namespace waybook
