#pragma once
// Where a window opens: at its designed place when it fits on the screen
// there, otherwise moved onto that screen.

#include <QPoint>
#include <QRect>

namespace waybook {

// The top-left corner for a window meant to cover `designed` on a screen
// whose free area (without panels and docks) is `available`. The designed
// place stands when the window fits in the area there. Otherwise the window
// is moved, as little as it takes, to lie inside the area; on an axis where
// it is larger than the area it starts at the area's left or top edge (so
// that its title and menu stay reachable) and keeps its size.
QPoint PlaceInside(const QRect& designed, const QRect& available);

}  // namespace waybook
