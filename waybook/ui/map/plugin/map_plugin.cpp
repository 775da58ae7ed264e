// The plugin's entry: makes map views that share one browser profile.

#include <QObject>
#include <QWebEngineProfile>

#include "local_tiles.h"
#include "ui/map/map_view.h"
#include "web_map_view.h"

namespace waybook {

class WebMapViewFactory : public QObject, public MapViewFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID WAYBOOK_MAP_VIEW_FACTORY_IID)
  Q_INTERFACES(waybook::MapViewFactory)

 public:
  std::unique_ptr<MapView> CreateView(QWidget& parent, MapViewOptions options) override {
    // Before the browser starts, which the first profile does.
    RegisterLocalTileScheme();
    // The default profile keeps nothing on disk and outlives every page.
    QWebEngineProfile& profile = *QWebEngineProfile::defaultProfile();
    LocalTileHandler::InstallIn(profile);
    if (!options.userAgent.isEmpty()) {
      profile.setHttpUserAgent(QString::fromUtf8(options.userAgent));
    }
    return std::make_unique<WebMapView>(parent, profile, std::move(options));
  }
};

}  // namespace waybook

#include "map_plugin.moc"
