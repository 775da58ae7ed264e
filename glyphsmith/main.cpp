// glyphsmith start-up: create the window, handle the switches in
// order, otherwise show the window. A batch action that fails prints
// "Application Error: <message>" to standard error and exits with code 1.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "UnMainTYP.h"

int main(int argc, char** argv) {
  // Switches run without a display.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  // The parameters as given, before Qt takes out the options it knows.
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("glyphsmith"));
    TfrmMainTYP frmMainTYP;
    if (const std::optional<int> exitCode = HandleSwitches(frmMainTYP, args)) return *exitCode;
    frmMainTYP.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Application Error: %s\n", error.what());
    return 1;
  }
}
