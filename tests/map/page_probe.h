#pragma once
// Reads the map page's state back through JavaScript, for the map tests.

#include <QJsonObject>
#include <QString>
#include <QVariant>

class QWebEngineView;
class QWidget;

namespace waybook::test {

// The window's map browser "WebBrowser1", or nullptr before the map was
// first shown.
QWebEngineView* MapBrowser(const QWidget& window);

// Runs the script and waits for its value; an invalid QVariant after the
// timeout.
QVariant PageValue(QWebEngineView& browser, const QString& script, int timeoutMs = 10000);

// The map as the page holds it: "marker" {lat, lon, title, visible, icon
// (the marker's element is on the map)}, "line" and "polygon" {points
// ([lat, lon] as Leaflet keeps them), visible, fitZoom (the zoom that fits
// them, null without points)}, "zoom", "center" [lat, lon] and "bounds"
// [south, west, north, east] of the view.
QJsonObject PageSnapshot(QWebEngineView& browser);

}  // namespace waybook::test
