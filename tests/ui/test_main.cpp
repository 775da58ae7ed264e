// The editor window's tests run with a QApplication on the "offscreen"
// platform unless another is chosen.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "ui/batch_start.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  waybook::UseDotDecimalSeparator();
  return RUN_ALL_TESTS();
}
