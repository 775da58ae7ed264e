#pragma once
// Reads the map page's state back through JavaScript, for the map tests.

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <filesystem>
#include <memory>

class QUrl;
class QWidget;

namespace waybook {
class EditorDialogs;
class MapView;
class TfrmMain;
}  // namespace waybook

namespace waybook::test {

// The page is reached through the map view's own interface, as the window
// reaches it: the tests link no Qt WebEngine, which enters the process with
// the map plugin only, as it does in the program.

// The window's map view, or nullptr before the map was first shown.
MapView* ShownMap(TfrmMain& window);

// The browser widget "WebBrowser1" in the window, or nullptr.
QWidget* MapBrowser(const QWidget& window);

// The address of the page the browser shows.
QUrl PageUrl(const QWidget& browser);

// Runs the script and waits for its value; an invalid QVariant after the
// timeout.
QVariant PageValue(MapView& map, const QString& script, int timeoutMs = 10000);

// The map as the page holds it: "marker" {lat, lon, title, visible, icon
// (the marker's element is on the map)}, "line" and "polygon" {points
// ([lat, lon] as Leaflet keeps them), visible, fitZoom (the zoom that fits
// them, null without points)}, "zoom", "center" [lat, lon] and "bounds"
// [south, west, north, east] of the view.
QJsonObject PageSnapshot(MapView& map);

// Writes plain tiles, each labelled z/x/y, for the zooms given around a
// place, in the folder layout of a tile server: {z}/{x}/{y}.png.
void WriteTiles(const std::filesystem::path& dir, double lat, double lon, int fromZoom, int toZoom);

// The window as the map tests use it: tiles from the folder `tiles` with
// that attribution (through the environment), 1000 x 720 pixels at the
// screen's corner, shown and active, with the project open.
std::unique_ptr<TfrmMain> OpenMapWindow(EditorDialogs& dialogs,
                                        const std::filesystem::path& project,
                                        const std::filesystem::path& tiles,
                                        const char* attribution);
// Drops the tile settings OpenMapWindow made.
void ForgetTileSettings();

}  // namespace waybook::test
