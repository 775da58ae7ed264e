// The glyphsmith tests run with a QApplication (the window tests need one) on
// the "offscreen" platform unless another is chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("glyphsmith"));
  return RUN_ALL_TESTS();
}
