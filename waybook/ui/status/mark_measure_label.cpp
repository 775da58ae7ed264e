#include "ui/status/mark_measure_label.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include "ui/start/ui_language.h"

namespace waybook {
namespace {

constexpr double kMetresInKilometre = 1000;
constexpr double kSquareMetresInSquareKilometre = 1e6;
constexpr double kSquareMetresInHectare = 1e4;

QString shown(const char* text, int n = -1) {
  return QCoreApplication::translate("waybook::MarkMeasureLabel", text, nullptr, n);
}

// A measure as the interface's language writes numbers, without digit
// groups.
QString number(double value, int decimals) {
  QLocale locale = ShownNumberLocale();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals);
}

QString pointCount(std::size_t points) {
  return points == 1 ? shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "1 point"))
                     : shown(QT_TRANSLATE_N_NOOP("waybook::MarkMeasureLabel", "%n points"),
                             static_cast<int>(points));
}

// Kilometres from one on, with `decimals`; metres below.
QString distance(double metres, int decimals) {
  if (metres >= kMetresInKilometre) {
    return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "%1 km"))
        .arg(number(metres / kMetresInKilometre, decimals));
  }
  return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "%1 m")).arg(number(metres, 0));
}

// Square kilometres from one on, hectares from a hundredth of one, square
// metres below.
QString area(double squareMetres) {
  if (squareMetres >= kSquareMetresInSquareKilometre) {
    return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "%1 km²"))
        .arg(number(squareMetres / kSquareMetresInSquareKilometre, 2));
  }
  if (squareMetres >= kSquareMetresInHectare / 100) {
    return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "%1 ha"))
        .arg(number(squareMetres / kSquareMetresInHectare, 2));
  }
  return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "%1 m²"))
      .arg(number(squareMetres, 0));
}

}  // namespace

QString MarkMeasureText(const TMarkMeasure& m) {
  switch (m.Shape) {
    case TMarkShape::msNone:
      return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "No points"));
    case TMarkShape::msPoint:
      if (!m.Finite) return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "Point"));
      //: Latitude and longitude; a language whose decimal separator is a
      //: comma separates them otherwise.
      return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "Point %1, %2"))
          .arg(number(m.Lat, 6), number(m.Lon, 6));
    case TMarkShape::msPolyline:
      if (!m.Finite) {
        return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "Path, %1"))
            .arg(pointCount(m.Points));
      }
      return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "Path, %1, %2"))
          .arg(pointCount(m.Points), distance(m.Length, 2));
    case TMarkShape::msPolygon:
      if (!m.Finite) {
        return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "Area, %1"))
            .arg(pointCount(m.Points));
      }
      return shown(QT_TRANSLATE_NOOP("waybook::MarkMeasureLabel", "Area, %1, %2 (perimeter %3)"))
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
