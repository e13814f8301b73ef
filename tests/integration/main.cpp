#include <gtest/gtest.h>

#include <QApplication>

// The Qt platform's tests need one application object for the whole run: widgets,
// timers and pictures all rely on it. They run without a display unless told otherwise,
// also when CTest lists them at build time.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
