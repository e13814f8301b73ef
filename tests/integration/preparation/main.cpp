#include <gtest/gtest.h>

#include <QGuiApplication>

// Pictures need one application object for the whole run (drawings are painted with
// Qt's fonts and painters), without a display unless told otherwise, also when CTest
// lists the tests at build time.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
