#pragma once
// The window was designed in pixels of an 8-point font whose characters are
// 6 pixels wide on average. Designed widths are scaled by the ratio of the
// font in use to that, so that what fitted a designed column fits here.

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace waybook {

inline constexpr double kDesignedCharWidth = 6.0;

inline double DesignScale(const QFont& font) {
  const double width = QFontMetricsF(font).averageCharWidth();
  return width > kDesignedCharWidth ? width / kDesignedCharWidth : 1.0;
}

inline int ScaledWidth(int designed, double scale) { return int(std::lround(designed * scale)); }

}  // namespace waybook
