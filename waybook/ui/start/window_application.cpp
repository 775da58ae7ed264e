/*
 * Sets up the application object and the ordered list of folders that Qt searches for plugins.
 * MakeWindowApplication comes first, as the library paths belong to the running application.
 */
#include "ui/start/window_application.h"

#include <QCoreApplication>
#include <QDir>

#include "ui/start/batch_start.h"

// Set for this file by waybook/CMakeLists.txt.
#if !defined(WAYBOOK_PLUGIN_FROM_BINDIR) || !defined(WAYBOOK_PLUGIN_INSTALLED_DIR) || \
    !defined(WAYBOOK_PLUGIN_BUILD_DIR)
#error "the map plugin's folders are not defined"
#endif

namespace waybook {

std::unique_ptr<QApplication> MakeWindowApplication(int& argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  auto application = std::make_unique<QApplication>(argc, argv);
  // On Unix the QApplication constructor adopts the environment's locale, so the separator is set
  // after it.
  UseDotDecimalSeparator();
  QApplication::setQuitOnLastWindowClosed(false);
  return application;
}

QStringList MapPluginFolders(const QString& exeDir) {
  const QString own = QDir::cleanPath(exeDir);
  return {own, QDir::cleanPath(own + QStringLiteral("/" WAYBOOK_PLUGIN_FROM_BINDIR)),
          QStringLiteral(WAYBOOK_PLUGIN_INSTALLED_DIR), QStringLiteral(WAYBOOK_PLUGIN_BUILD_DIR)};
}

void UseMapPluginFolders(const QString& exeDir) {
  QStringList paths = MapPluginFolders(exeDir);
  // The installed and relative folders can be the same; the first occurrence stays, which keeps
  // the search order. Qt's current paths are then appended, not replaced.
  paths.removeDuplicates();
  for (const QString& path : QCoreApplication::libraryPaths()) {
    if (!paths.contains(path)) paths.append(path);
  }
  QCoreApplication::setLibraryPaths(paths);
}

}  // namespace waybook
