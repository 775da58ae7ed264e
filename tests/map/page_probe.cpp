#include "page_probe.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

#include "UnMain.h"
#include "ui/map/map_view.h"

namespace waybook::test {

MapView* ShownMap(TfrmMain& window) { return window.Map().View(); }

QWidget* MapBrowser(const QWidget& window) {
  return window.findChild<QWidget*>(QStringLiteral("WebBrowser1"));
}

// A property of the browser widget, read through Qt's meta-objects.
QUrl PageUrl(const QWidget& browser) { return browser.property("url").toUrl(); }

QVariant PageValue(MapView& map, const QString& script, int timeoutMs) {
  auto answer = std::make_shared<std::optional<QVariant>>();
  map.RunScript(script, [answer](const QVariant& value) { *answer = value; });
  const QDeadlineTimer deadline(timeoutMs);
  while (!answer->has_value() && !deadline.hasExpired()) QTest::qWait(5);
  return answer->value_or(QVariant());
}

QJsonObject PageSnapshot(MapView& map) {
  static const char* const kScript = R"js(JSON.stringify((function() {
  function path(layer) {
    var points = layer.getLatLngs();
    if (points.length && Array.isArray(points[0])) points = points[0];
    return points.map(function(p) { return [p.lat, p.lng]; });
  }
  function shape(layer) {
    var bounds = layer.getBounds();
    return {points: path(layer), visible: map.hasLayer(layer),
            fitZoom: bounds.isValid() ? map.getBoundsZoom(bounds) : null};
  }
  var marker = items.marker.getLatLng();
  var icon = document.querySelector('#map .leaflet-marker-icon');
  var view = map.getBounds();
  return {
    marker: {lat: marker.lat, lon: marker.lng, title: items.marker.options.title,
             visible: map.hasLayer(items.marker), icon: icon ? icon.title : null},
    line: shape(items.line),
    polygon: shape(items.polygon),
    zoom: map.getZoom(),
    center: [map.getCenter().lat, map.getCenter().lng],
    bounds: [view.getSouth(), view.getWest(), view.getNorth(), view.getEast()]
  };
})()))js";
  const QVariant text = PageValue(map, QString::fromUtf8(kScript));
  return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

}  // namespace waybook::test
