/*
 * Builds the JavaScript the map page runs, as text. Each public script builder gives complete
 * statements ending in a semicolon, so callers can join them in the order they need. Numbers go
 * through AppendJsNumber and free texts through JsString, which makes them quoted literals.
 * DoMapScript creates the map: its DoMap call comes first, and the stored state of the marker,
 * line and polygon follows in the same script.
 */
#include "ui/map/map_script.h"

#include "ui/map/map_tiles.h"

namespace waybook {
namespace {

// The quotes are part of the name, so it goes into a call as it is.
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

void AppendLatLng(std::string& out, const MapLatLng& point) {
  out += '[';
  AppendJsNumber(out, point.lat);
  out += ',';
  AppendJsNumber(out, point.lon);
  out += ']';
}

QString JsLatLng(const MapLatLng& point) {
  std::string text;
  AppendLatLng(text, point);
  return QString::fromLatin1(text);
}

// Each item's path is set before it is shown, so the page projects its
// points once.
void AppendItemScripts(QString& script, const TMapItems& items) {
  // Hidden items are sent in full too, so their title and paths are already in the page if they
  // are shown later.
  script += MarkerPositionScript(items.marker.position) + MarkerTitleScript(items.marker.title) +
            ItemVisibleScript(TMapItemKind::marker, items.marker.visible);
  AppendItemPathScript(script, TMapItemKind::line, items.line.points);
  script += ItemVisibleScript(TMapItemKind::line, items.line.visible);
  AppendItemPathScript(script, TMapItemKind::polygon, items.polygon.points);
  script += ItemVisibleScript(TMapItemKind::polygon, items.polygon.visible);
}

}  // namespace

QString MarkerPositionScript(const MapLatLng& position) {
  return QStringLiteral("MarkerSetPosition(%1);").arg(JsLatLng(position));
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
  // Leaflet shows names and attributions as HTML: they go as safe markup.
  // A template with a key Leaflet cannot fill gives no tiles at all (the
  // panel says why).
  QString tiles;
  for (const TTileSource& source : settings.tiles) {
    if (!UnknownTileKey(source.urlTemplate).isEmpty()) continue;
    // Tests the text, not the loop index: when the first source is skipped, the second must not
    // begin with a comma. If all are skipped, the list is [].
    if (!tiles.isEmpty()) tiles += u',';
    // One arg call fills in all three texts, so a "%2" inside a name stays as it is; chained calls
    // would replace it. The name is escaped for HTML first and for the literal second.
    tiles += QStringLiteral("{name:%1,url:%2,attribution:%3}")
                 .arg(JsString(source.name.toHtmlEscaped()),
                      JsString(PageTileTemplate(source.urlTemplate)),
                      JsString(AttributionHtml(source.attribution)));
  }
  QString script = QStringLiteral("DoMap({center:%1,zoom:%2,background:%3,tiles:[%4]});")
                       .arg(JsLatLng(settings.center), QString::number(settings.zoom),
                            JsString(settings.background), tiles);
  AppendItemScripts(script, items);
  return script;
}

// The marker goes where the page reports its centre after the move, not to the point passed in, so
// the two calls must keep this order.
QString CenterMarkerScript(const MapLatLng& center) {
  return QStringLiteral("MapSetCenter(%1,%2);MarkerSetPosition(MapGetCenter());")
      .arg(JsNumber(center.lat), JsNumber(center.lon));
}

// Placed last in a script, this call gives the script its result; MapPanel::ShowMark reads the
// latitude and longitude from it.
QString MapCenterScript() { return QStringLiteral("MapGetCenter();"); }

QString MarkerTitleScript(const QString& title) {
  return QStringLiteral("MarkerSetTitle(%1);").arg(JsString(title));
}

QString ItemVisibleScript(TMapItemKind kind, bool visible) {
  return QStringLiteral("ItemSetVisible(%1,%2);").arg(KindName(kind), JsBool(visible));
}

void AppendItemPathScript(QString& script, TMapItemKind kind,
                          const std::vector<MapLatLng>& points) {
  // "[lat,lon]," takes at most 2 x 24 + 4 characters.
  script.reserve(script.size() + qsizetype(points.size()) * 52 + 32);
  // For 1000 points the reserve above adds 52,032 characters; its extra 32 cover the wrapper,
  // which takes at most 26.
  script += QLatin1StringView("ItemSetPath(") + KindName(kind) + QLatin1StringView(",[");
  std::string point;
  for (std::size_t i = 0; i < points.size(); ++i) {
    point.clear();
    if (i > 0) point += ',';
    AppendLatLng(point, points[i]);
    script += QLatin1StringView(point.data(), qsizetype(point.size()));
  }
  script += QLatin1StringView("]);");
}

// Passes only the item's name, so its path must be set earlier, as MapPanel::ShowMark does.
QString ZoomToPointsScript(TMapItemKind kind) {
  return QStringLiteral("MapZoomToPoints(%1);").arg(KindName(kind));
}

}  // namespace waybook
