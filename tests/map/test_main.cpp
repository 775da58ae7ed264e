// The map tests run with a QApplication on the "offscreen" platform unless
// another is chosen. As in the program, nothing of Qt WebEngine is set up
// before the map is first shown; the plugin is found in the build's folder
// of the executable.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "ui/batch_start.h"

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers: Qt WebEngine's Chromium deletes some objects through
// a base of another size and keeps some allocations (its own and
// fontconfig's) for the life of the process. Neither is ours to find.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::addLibraryPath(QStringLiteral(WAYBOOK_MAP_PLUGIN_DIR));
  waybook::UseDotDecimalSeparator();
  return RUN_ALL_TESTS();
}
