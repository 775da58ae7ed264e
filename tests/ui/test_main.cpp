// The editor window's tests run with a QApplication on the "offscreen"
// platform unless another is chosen, made as the program makes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "ui/start/window_application.h"

#if defined(__SANITIZE_ADDRESS__)
// On an X display Qt connects to the session bus through libdbus, which
// keeps its buffers for the life of the process; not ours to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The windows' recovery journals go to a folder of this run's own.
  const QTemporaryDir state;
  ::setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const std::unique_ptr<QApplication> application = waybook::MakeWindowApplication(argc, argv);
  return RUN_ALL_TESTS();
}
