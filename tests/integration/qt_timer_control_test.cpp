#include "platform/qt/qt_timer_control.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <limits>

namespace vistrama {
namespace {

// Runs the event loop until `done` holds or a generous deadline has passed.
template <typename Done>
void RunEventsUntil(Done done, int deadlineMs = 5000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < deadlineMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

void RunEventsFor(int milliseconds) {
  RunEventsUntil([] { return false; }, milliseconds);
}

class QtTimerControlTest : public ::testing::Test {
 protected:
  int ticks = 0;
  QtTimerControl timer{[this] { ++ticks; }};
};

TEST_F(QtTimerControlTest, StartsWithItsDesignTimeValues) {
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 3000);
}

TEST_F(QtTimerControlTest, TicksEveryIntervalWhileEnabled) {
  timer.SetInterval(10);
  RunEventsUntil([&] { return ticks >= 3; });
  EXPECT_GE(ticks, 3);
}

TEST_F(QtTimerControlTest, DisabledGivesNoTicks) {
  timer.SetInterval(10);
  timer.SetEnabled(false);
  RunEventsFor(100);
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(timer.Enabled());
}

TEST_F(QtTimerControlTest, IntervalZeroGivesNoTicksAndStaysEnabled) {
  timer.SetInterval(0);
  RunEventsFor(100);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 0);
}

TEST_F(QtTimerControlTest, NegativeIntervalIsRefusedAndTheOldOneStays) {
  timer.SetInterval(2500);
  for (const std::int32_t refused : {-1, -3000, std::numeric_limits<std::int32_t>::min()}) {
    try {
      timer.SetInterval(refused);
      ADD_FAILURE() << refused << " was taken";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Number(), 380);
      EXPECT_EQ(failure.Description(), "Invalid property value");
    }
    EXPECT_EQ(timer.Interval(), 2500);
  }
}

TEST_F(QtTimerControlTest, EnabledAgainTicksAtThePresentInterval) {
  timer.SetEnabled(false);
  timer.SetInterval(10);
  timer.SetEnabled(true);
  RunEventsUntil([&] { return ticks >= 2; });
  EXPECT_GE(ticks, 2);
}

TEST_F(QtTimerControlTest, TicksWhileAModalBoxIsOpen) {
  timer.SetInterval(10);
  QMessageBox box(QMessageBox::Information, "title", "text", QMessageBox::Ok);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (ticks >= 3) box.accept();
  });
  closer.start(5);
  QTimer::singleShot(5000, &box, &QMessageBox::accept);
  box.exec();
  EXPECT_GE(ticks, 3);
}

}  // namespace
}  // namespace vistrama
