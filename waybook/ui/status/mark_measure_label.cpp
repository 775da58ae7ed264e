/*
 * Shows what the current record's mark measures as one line of text in a permanent status bar
 * widget. A table event queues a refresh on a zero timer; the refresh decodes the record's point
 * bytes, measures them and passes the result to MarkMeasureText, which words it by shape and picks
 * units by size.
 */
#include "ui/status/mark_measure_label.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

namespace waybook {
namespace {

constexpr double kMetresInKilometre = 1000;
constexpr double kSquareMetresInSquareKilometre = 1e6;
constexpr double kSquareMetresInHectare = 1e4;

QString pointCount(std::size_t points) {
  return points == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(points);
}

// Kilometres from one on, with `decimals`; metres below.
QString distance(double metres, int decimals) {
  // The unit is chosen before rounding: 999.6 stays in metres and reads "1000 m", while 1000 with
  // two decimals reads "1.00 km".
  if (metres >= kMetresInKilometre) {
    return QStringLiteral("%1 km").arg(metres / kMetresInKilometre, 0, 'f', decimals);
  }
  return QStringLiteral("%1 m").arg(metres, 0, 'f', 0);
}

// Square kilometres from one on, hectares from a hundredth of one, square
// metres below.
QString area(double squareMetres) {
  if (squareMetres >= kSquareMetresInSquareKilometre) {
    return QStringLiteral("%1 km\u00B2")
        .arg(squareMetres / kSquareMetresInSquareKilometre, 0, 'f', 2);
  }
  // The limit works out at 100 square metres, so the smallest hectare text is "0.01 ha"; 99 still
  // reads "99 m²".
  if (squareMetres >= kSquareMetresInHectare / 100) {
    return QStringLiteral("%1 ha").arg(squareMetres / kSquareMetresInHectare, 0, 'f', 2);
  }
  return QStringLiteral("%1 m\u00B2").arg(squareMetres, 0, 'f', 0);
}

}  // namespace

QString MarkMeasureText(const TMarkMeasure& m) {
  switch (m.Shape) {
    case TMarkShape::msNone:
      return QStringLiteral("No points");
    case TMarkShape::msPoint:
      // Without finite measures the numbers are left out and the kind alone is shown; paths and
      // areas keep their point count.
      if (!m.Finite) return QStringLiteral("Point");
      return QStringLiteral("Point %1, %2").arg(m.Lat, 0, 'f', 6).arg(m.Lon, 0, 'f', 6);
    case TMarkShape::msPolyline:
      if (!m.Finite) return QStringLiteral("Path, %1").arg(pointCount(m.Points));
      return QStringLiteral("Path, %1, %2").arg(pointCount(m.Points), distance(m.Length, 2));
    case TMarkShape::msPolygon:
      if (!m.Finite) return QStringLiteral("Area, %1").arg(pointCount(m.Points));
      return QStringLiteral("Area, %1, %2 (perimeter %3)")
          .arg(pointCount(m.Points), area(m.Area), distance(m.Length, 1));
  }
  return {};
}

MarkMeasureLabel::MarkMeasureLabel(QMainWindow& window, DataTable& marks)
    : QLabel(&window), marks_(marks) {
  setObjectName(QStringLiteral("MarkMeasure"));
  setTextFormat(Qt::PlainText);
  window.statusBar()->addPermanentWidget(this);
  // Many events come in a row (a find, a bulk edit): one update after them.
  listener_ = marks_.Subscribe([this](TableEvent) {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
      // Cleared before the refresh, so an event arriving during it queues another one. With the
      // label as the timer's context, a queued call is dropped if the label is destroyed first.
      refreshPending_ = false;
      refresh();
    });
  });
  refresh();
}

void MarkMeasureLabel::refresh() {
  if (!marks_.Active() || marks_.IsEmpty()) {
    clear();
    return;
  }
  const std::size_t field = marks_.Field("lonlatarr");
  const TArrayExtended points = DecodeMarkPoints(marks_.AsBytes(field));
  setText(MarkMeasureText(MeasureMark(points)));
}

}  // namespace waybook
