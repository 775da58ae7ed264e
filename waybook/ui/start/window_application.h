#pragma once
// The application object of the window program and the folders its map
// plugin is looked for in. The program and the tests that drive its windows
// make both the same way, so that the tests run what the program runs.

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

namespace waybook {

// Makes the application object of the window program. Qt WebEngine, which
// the map plugin brings in long after the start, shares OpenGL contexts with
// the windows; that must be asked for before the application object exists,
// or the first web view takes the process down on a real display (the
// offscreen platform does not show it). Numbers are formatted with "."; the
// program goes on when its last window closes (closing the first window ends
// it).
std::unique_ptr<QApplication> MakeWindowApplication(int& argc, char** argv);

// The folders the map plugin "waybook_map" is looked for in, first to last:
// the executable's folder, the plugin folder relative to it (as installed),
// the plugin folder of the configured installation and the build tree's
// folder of the plugin. The last two are fixed when the program is built, so
// that an executable copied into a project folder still finds its map.
QStringList MapPluginFolders(const QString& exeDir);

// Puts MapPluginFolders(exeDir) in front of Qt's library paths, in their
// order; the folders of QT_PLUGIN_PATH and Qt's own follow.
void UseMapPluginFolders(const QString& exeDir);

}  // namespace waybook
