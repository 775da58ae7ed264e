/*
 * Lets the map tests prepare what a map page loads and then read back what it holds. Tiles are
 * drawn into a local folder, the environment points the window at that folder, and the project is
 * opened in it. After that, scripts run in the page through MapView, and their answers come back
 * through the event loop. The tile settings belong to the whole process, so they last until they
 * are dropped.
 */
#include "page_probe.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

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
  // The callback shares ownership of the answer, so one that arrives after the timeout still
  // writes to live memory. The optional tells a script that answered with an invalid value from
  // one that has not answered yet.
  auto answer = std::make_shared<std::optional<QVariant>>();
  map.RunScript(script, [answer](const QVariant& value) { *answer = value; });
  // The wait runs the event loop in 5 ms steps; blocking the thread here would keep a queued
  // answer from being delivered.
  const QDeadlineTimer deadline(timeoutMs);
  while (!answer->has_value() && !deadline.hasExpired()) QTest::qWait(5);
  return answer->value_or(QVariant());
}

// Writes plain tiles, each labelled z/x/y, for the zooms given around a
// place, in the folder layout of a tile server: {z}/{x}/{y}.png.
void WriteTiles(const std::filesystem::path& dir, double lat, double lon, int fromZoom,
                int toZoom) {
  constexpr double kPi = 3.14159265358979323846;
  for (int z = fromZoom; z <= toZoom; ++z) {
    // Web Mercator numbering: a zoom has n = 2^z tiles a side, x counted from 180 degrees west and
    // y from the north. For latitude 60, longitude 30 at zoom 4, n is 16, cx = int(9.33) = 9 and
    // cy = int(4.65) = 4, so x runs from 6 to 12 and y from 1 to 7.
    const double n = std::ldexp(1.0, z);
    const int cx = int((lon + 180.0) / 360.0 * n);
    const double rad = lat * kPi / 180.0;
    const int cy = int((1.0 - std::asinh(std::tan(rad)) / kPi) / 2.0 * n);
    for (int x = cx - 3; x <= cx + 3; ++x) {
      for (int y = cy - 3; y <= cy + 3; ++y) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0xC8, 0xDC, 0xF0));
        QPainter painter(&tile);
        painter.setPen(QColor(0x90, 0xA8, 0xC0));
        // A one-pixel outline reaches one pixel past the given width, so 255 puts the right and
        // bottom edges on the tile's last pixels.
        painter.drawRect(0, 0, 255, 255);
        painter.drawText(tile.rect(), Qt::AlignCenter,
                         QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
        painter.end();
        const std::filesystem::path file =
            dir / std::to_string(z) / std::to_string(x) / (std::to_string(y) + ".png");
        std::filesystem::create_directories(file.parent_path());
        tile.save(QString::fromStdString(file.string()));
      }
    }
  }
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
  var icon = document.querySelector('#map .leaflet-marker-pane .leaflet-marker-icon');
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
  // The page turns the object into JSON text, so a single string crosses over. After a timeout the
  // text is empty, and the result is an empty object.
  const QVariant text = PageValue(map, QString::fromUtf8(kScript));
  return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

std::unique_ptr<TfrmMain> OpenMapWindow(EditorDialogs& dialogs,
                                        const std::filesystem::path& project,
                                        const std::filesystem::path& tiles,
                                        const char* attribution) {
  qputenv("WAYBOOK_TILE_URL", ("file://" + tiles.string() + "/{z}/{x}/{y}.png").c_str());
  qputenv("WAYBOOK_TILE_ATTRIBUTION", attribution);
  auto window = std::make_unique<TfrmMain>(dialogs, project.string());
  window->resize(1000, 720);
  window->move(0, 0);
  window->show();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->OpenProjectAtStart(project.string());
  return window;
}

void ForgetTileSettings() {
  qunsetenv("WAYBOOK_TILE_URL");
  qunsetenv("WAYBOOK_TILE_ATTRIBUTION");
}

}  // namespace waybook::test
