// The map tests run with a QApplication on the "offscreen" platform unless
// another is chosen. As in the program, nothing of Qt WebEngine is set up
// before the map is first shown; the plugin is found in the build's folder
// of the executable.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "ui/batch_start.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::addLibraryPath(QStringLiteral(WAYBOOK_MAP_PLUGIN_DIR));
  waybook::UseDotDecimalSeparator();
  return RUN_ALL_TESTS();
}
