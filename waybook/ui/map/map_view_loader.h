#pragma once
// Finds and loads the map view plugin "waybook_map" the first time a map is
// shown, so that neither the window's start nor a batch run pays for Qt
// WebEngine. The plugin is looked for in Qt's library paths: the
// executable's folder first, then the folders of QT_PLUGIN_PATH.

#include <QPluginLoader>
#include <QString>

namespace waybook {

class MapViewFactory;

class MapViewLoader {
 public:
  // The plugin's factory, loaded on the first call; nullptr when the
  // plugin cannot be loaded (ErrorText says why).
  MapViewFactory* Factory();
  QString ErrorText() const { return error_; }

 private:
  // Unloading a library whose views may still exist is never safe: the
  // loader is dropped, the library stays until the program ends.
  QPluginLoader loader_;
  QString error_;
};

// Qt WebEngine refuses to start as root unless its sandbox is off; it reads
// QTWEBENGINE_DISABLE_SANDBOX when the first web view is made. Sets it to 1
// when the program runs as root and the variable is not set already.
void AllowWebEngineAsRoot();

}  // namespace waybook
