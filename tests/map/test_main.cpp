// The map tests run with a QApplication on the "offscreen" platform unless
// another is chosen. The application object and the map plugin's folders
// are made as the program makes them: nothing of Qt WebEngine is set up
// before the map is first shown, and the plugin, which is not beside this
// executable, is found in the build tree's folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "ui/start/window_application.h"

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
  // The windows' recovery journals go to a folder of this run's own.
  const QTemporaryDir state;
  ::setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const std::unique_ptr<QApplication> application = waybook::MakeWindowApplication(argc, argv);
  waybook::UseMapPluginFolders(QCoreApplication::applicationDirPath());
  return RUN_ALL_TESTS();
}
