#pragma once
// The web view that hosts the map page. Qt WebEngine is a heavy library, so
// the view lives in the plugin "waybook_map", loaded when the map is first
// shown; the window knows it only through these two interfaces.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class QUrl;

#include <functional>
#include <memory>

class QWidget;

namespace waybook {

class MapView {
 public:
  virtual ~MapView() = default;

  // The browser widget, a child of the panel it was created in.
  virtual QWidget& Widget() = 0;
  // Loads the map page; the view's page-loaded callback runs once the
  // page's functions are ready.
  virtual void LoadPage() = 0;
  // Shows a blank page: the map is gone.
  virtual void Blank() = 0;
  // Runs a script in the page; `done`, when given, receives its value (an
  // invalid QVariant when the script failed or the page went away).
  virtual void RunScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
};

// Tiles of a local folder (a file:// URL template) reach the map page by
// this scheme: the page reads no file:// URL itself. "file:///a/b.png" is
// asked for as "waybook-tiles:///a/b.png".
inline constexpr QLatin1StringView kLocalTileScheme("waybook-tiles");

struct MapViewOptions {
  // Sent with every request of the page, tiles included.
  QByteArray userAgent;
  // Runs each time the map page reports that it has loaded.
  std::function<void()> pageLoaded;
  // Published to the page's scripts as the web channel object "waybook";
  // it must outlive the view.
  QObject* bridge = nullptr;
  // Whether the page may make a request (`image`: for a picture); every
  // other one is blocked. Without it the page loads nothing but itself.
  std::function<bool(const QUrl& url, bool image)> allowRequest;
};

class MapViewFactory {
 public:
  virtual ~MapViewFactory() = default;
  virtual std::unique_ptr<MapView> CreateView(QWidget& parent, MapViewOptions options) = 0;
};

}  // namespace waybook

#define WAYBOOK_MAP_VIEW_FACTORY_IID "org.waybook.MapViewFactory/2"
Q_DECLARE_INTERFACE(waybook::MapViewFactory, WAYBOOK_MAP_VIEW_FACTORY_IID)
