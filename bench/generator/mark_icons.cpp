/*
 * Draws a fixed set of icons and saves them as PNG files. One table ties each file name to a glyph
 * and a colour; IconFileNames lists its names and WriteIcons draws and saves its entries, so the
 * two cannot disagree. Each image is drawn anew in memory and nothing is cached.
 */
#include "mark_icons.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <system_error>

#include "database/datapacket/error.h"

namespace waybook::generator {
namespace {

// A new glyph needs its own case in drawIcon; without one, the icon is just the coloured tile.
enum class Glyph { Drop, Tent, Peak, Arch, Bridge, Waves, Cup, Pump, House, Eye };

struct IconSpec {
  const char* file;
  Glyph glyph;
  QRgb colour;
};

// Colours are 0xAARRGGBB, with alpha 0xFF for opaque. The order here is also the order of
// IconFileNames.
constexpr IconSpec kIcons[] = {
    {"spring.png", Glyph::Drop, 0xFF1E88E5},   {"camp.png", Glyph::Tent, 0xFF2E7D32},
    {"peak.png", Glyph::Peak, 0xFF6D4C41},     {"cave.png", Glyph::Arch, 0xFF424242},
    {"bridge.png", Glyph::Bridge, 0xFF8D6E63}, {"Ford.png", Glyph::Waves, 0xFF0097A7},
    {"cafe.png", Glyph::Cup, 0xFFEF6C00},      {"fuel.png", Glyph::Pump, 0xFFC62828},
    {"house.png", Glyph::House, 0xFF7B1FA2},   {"viewpoint.png", Glyph::Eye, 0xFF00897B},
};

QImage drawIcon(const IconSpec& spec, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything below is laid out on a 16 by 16 grid whatever the size: at size 32 the scale is 2
  // and the point (8, 3) lands on pixel (16, 6).
  p.scale(size / 16.0, size / 16.0);
  const QColor colour = QColor::fromRgba(spec.colour);
  p.setPen(QPen(Qt::white, 1.0));
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  // White pen and fill are the defaults for the glyphs; cases that need an outline only switch the
  // brush off.
  p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  switch (spec.glyph) {
    case Glyph::Drop: {
      QPainterPath drop;
      drop.moveTo(8, 3);
      drop.cubicTo(11, 7, 12, 9, 12, 10);
      // Negative sweeps run clockwise, so this goes from (12, 10) under the bottom to (4, 10),
      // where the last curve starts.
      drop.arcTo(QRectF(4, 6, 8, 8), 0, -180);
      drop.cubicTo(4, 9, 5, 7, 8, 3);
      p.drawPath(drop);
      break;
    }
    case Glyph::Tent:
      p.drawPolygon(QPolygonF({{8, 3}, {13, 13}, {3, 13}}));
      // The tile's own colour draws the tent's opening as a gap in the white triangle.
      p.setPen(QPen(colour, 1.5));
      p.drawLine(QPointF(8, 8), QPointF(8, 13));
      break;
    case Glyph::Peak:
      p.drawPolygon(QPolygonF({{2, 13}, {6.5, 5}, {9, 9}, {10.5, 7}, {14, 13}}));
      break;
    case Glyph::Arch: {
      QPainterPath arch;
      arch.moveTo(3, 13);
      // arcTo first adds a line from (3, 13) up to the arc's start at (3, 10), then sweeps over
      // the top to (13, 10).
      arch.arcTo(QRectF(3, 4, 10, 12), 180, -180);
      arch.lineTo(13, 13);
      p.drawPath(arch);
      break;
    }
    case Glyph::Bridge:
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(2, 7), QPointF(14, 7));
      // drawArc counts in sixteenths of a degree, unlike arcTo above, hence 180 * 16 for a half
      // circle.
      p.drawArc(QRectF(3, 7, 10, 10), 0, 180 * 16);
      break;
    case Glyph::Waves:
      p.setBrush(Qt::NoBrush);
      for (double y : {5.0, 9.0, 13.0}) {
        QPainterPath wave;
        wave.moveTo(2, y);
        wave.cubicTo(5, y - 3, 7, y + 3, 10, y);
        wave.cubicTo(12, y - 2, 13, y - 1, 14, y);
        p.drawPath(wave);
      }
      break;
    case Glyph::Cup:
      p.drawRect(QRectF(3.5, 5.5, 7, 7));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(10, 7, 3.5, 3.5));
      break;
    case Glyph::Pump:
      p.drawRect(QRectF(3.5, 3.5, 6, 10));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({{9.5, 6}, {12.5, 8}, {12.5, 12}}));
      break;
    case Glyph::House:
      p.drawPolygon(QPolygonF({{8, 2.5}, {13.5, 8}, {12, 8}, {12, 13}, {4, 13}, {4, 8}, {2.5, 8}}));
      break;
    case Glyph::Eye:
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(2.5, 5, 11, 6));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6, 6, 4, 4));
      break;
  }
  // Finishes painting before the image is returned, while the painter still exists.
  p.end();
  return image;
}

}  // namespace

std::vector<std::string> IconFileNames() {
  std::vector<std::string> names;
  for (const auto& spec : kIcons) names.emplace_back(spec.file);
  return names;
}

// An existing folder is no error. The first icon that fails ends the loop, and those already saved
// stay on disk.
void WriteIcons(const std::filesystem::path& folder, int size) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw Error(folder.string() + ": " + ec.message());
  for (const auto& spec : kIcons) {
    const std::filesystem::path file = folder / spec.file;
    if (!drawIcon(spec, size).save(QString::fromStdString(file.string()), "PNG")) {
      throw Error(file.string() + ": the PNG image could not be written");
    }
  }
}

}  // namespace waybook::generator
