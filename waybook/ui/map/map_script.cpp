#include "ui/map/map_script.h"

#include <array>
#include <charconv>
#include <cmath>

namespace waybook {
namespace {

QString KindName(TMapItemKind kind) {
  switch (kind) {
    case TMapItemKind::marker:
      return QStringLiteral("'marker'");
    case TMapItemKind::line:
      return QStringLiteral("'line'");
    case TMapItemKind::polygon:
      break;
  }
  return QStringLiteral("'polygon'");
}

QString JsBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString JsLatLng(const MapLatLng& point) {
  std::string text = "[";
  AppendJsNumber(text, point.lat);
  text += ',';
  AppendJsNumber(text, point.lon);
  text += ']';
  return QString::fromLatin1(text);
}

QString MarkerPositionScript(const MapLatLng& position) {
  return QStringLiteral("MarkerSetPosition(%1);").arg(JsLatLng(position));
}

QString ItemScripts(const TMapItems& items) {
  return MarkerPositionScript(items.marker.position) + MarkerTitleScript(items.marker.title) +
         ItemVisibleScript(TMapItemKind::marker, items.marker.visible) +
         ItemPathScript(TMapItemKind::line, items.line.points) +
         ItemVisibleScript(TMapItemKind::line, items.line.visible) +
         ItemPathScript(TMapItemKind::polygon, items.polygon.points) +
         ItemVisibleScript(TMapItemKind::polygon, items.polygon.visible);
}

}  // namespace

void AppendJsNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "NaN";
    return;
  }
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

QString JsNumber(double value) {
  std::string text;
  AppendJsNumber(text, value);
  return QString::fromLatin1(text);
}

// Besides what JSON asks for, "<", ">" and "&" are escaped (the text can
// never close a script element) and so are the line and paragraph
// separators, which older script engines do not accept inside a literal.
QString JsString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"':
        out += QLatin1StringView("\\\"");
        break;
      case u'\\':
        out += QLatin1StringView("\\\\");
        break;
      case u'\n':
        out += QLatin1StringView("\\n");
        break;
      case u'\r':
        out += QLatin1StringView("\\r");
        break;
      case u'\t':
        out += QLatin1StringView("\\t");
        break;
      default:
        if (c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'&' || c == QChar(0x2028) ||
            c == QChar(0x2029)) {
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

QString DoMapScript(const TMapSettings& settings, const TMapItems& items) {
  QString tiles;
  for (const TTileSource& source : settings.tiles) {
    if (!tiles.isEmpty()) tiles += u',';
    tiles +=
        QStringLiteral("{name:%1,url:%2,attribution:%3}")
            .arg(JsString(source.name), JsString(source.urlTemplate), JsString(source.attribution));
  }
  return QStringLiteral("DoMap({center:%1,zoom:%2,background:%3,tiles:[%4]});")
             .arg(JsLatLng(settings.center), QString::number(settings.zoom),
                  JsString(settings.background), tiles) +
         ItemScripts(items);
}

QString CenterMarkerScript(const MapLatLng& center) {
  return QStringLiteral("MapSetCenter(%1,%2);MarkerSetPosition(MapGetCenter());MapGetCenter();")
      .arg(JsNumber(center.lat), JsNumber(center.lon));
}

QString MarkerTitleScript(const QString& title) {
  return QStringLiteral("MarkerSetTitle(%1);").arg(JsString(title));
}

QString ItemVisibleScript(TMapItemKind kind, bool visible) {
  return QStringLiteral("ItemSetVisible(%1,%2);").arg(KindName(kind), JsBool(visible));
}

QString ItemPathScript(TMapItemKind kind, const std::vector<MapLatLng>& points) {
  std::string path = "[";
  path.reserve(points.size() * 40 + 2);
  for (const MapLatLng& point : points) {
    if (path.size() > 1) path += ',';
    path += '[';
    AppendJsNumber(path, point.lat);
    path += ',';
    AppendJsNumber(path, point.lon);
    path += ']';
  }
  path += ']';
  return QStringLiteral("ItemSetPath(%1,%2);").arg(KindName(kind), QString::fromLatin1(path));
}

QString ZoomToPointsScript(TMapItemKind kind) {
  return QStringLiteral("MapZoomToPoints(%1);").arg(KindName(kind));
}

}  // namespace waybook
