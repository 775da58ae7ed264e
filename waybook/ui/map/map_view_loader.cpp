/*
 * Gets the map view factory from a Qt plugin on demand, and prepares the environment for Qt
 * WebEngine under root.
 */
#include "ui/map/map_view_loader.h"

#include <unistd.h>

#include "ui/map/map_view.h"

namespace waybook {

// The plugin is looked for only when a map is first shown.
MapViewFactory* MapViewLoader::Factory() {
  if (loader_.fileName().isEmpty()) loader_.setFileName(QStringLiteral("waybook_map"));
  QObject* instance = loader_.instance();
  auto* factory = qobject_cast<MapViewFactory*>(instance);
  // A plugin that loads but offers another interface leaves no loader error, so it gets its own
  // text.
  if (factory == nullptr) {
    error_ = instance == nullptr ? loader_.errorString()
                                 : QStringLiteral("waybook_map is not a map view plugin");
  }
  return factory;
}

void AllowWebEngineAsRoot() {
  // A variable that is set but empty also counts as set and is kept.
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
}

}  // namespace waybook
