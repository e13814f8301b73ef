#include <gtest/gtest.h>

#include <QApplication>

// The Qt platform's tests need one application object for the whole run: widgets,
// timers and pictures all rely on it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
