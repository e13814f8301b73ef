#include "platform/qt/qt_timer_control.h"

#include "run_events.h"
#include "runtime/failure.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <limits>

namespace vistrama {
namespace {

using testing::RunEventsFor;
using testing::RunEventsUntil;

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

TEST_F(QtTimerControlTest, ATickThatFallsDueWhileHeldComesOnceWhenReleased) {
  timer.Hold();
  timer.SetInterval(1);
  RunEventsFor(50);
  EXPECT_EQ(ticks, 0);
  timer.Release();
  EXPECT_EQ(ticks, 1);
  RunEventsUntil([&] { return ticks >= 3; });
  EXPECT_GE(ticks, 3);
}

TEST_F(QtTimerControlTest, ReleasedBeforeATickFellDueGivesNone) {
  timer.Hold();
  RunEventsFor(20);
  timer.Release();
  EXPECT_EQ(ticks, 0);
}

// A timer that stops while held owes nothing; started again, it ticks as usual.
TEST_F(QtTimerControlTest, AHeldTickIsDroppedWhenTheTimerStops) {
  const std::function<void(QtTimerControl&)> stops[] = {
      [](QtTimerControl& t) { t.SetEnabled(false); }, [](QtTimerControl& t) { t.SetInterval(0); }};
  for (const auto& stop : stops) {
    ticks = 0;
    timer.SetEnabled(true);
    timer.SetInterval(1);
    timer.Hold();
    RunEventsFor(20);
    stop(timer);
    timer.Release();
    EXPECT_EQ(ticks, 0);
  }
  timer.SetEnabled(true);
  timer.SetInterval(1);
  RunEventsUntil([&] { return ticks >= 1; });
  EXPECT_GE(ticks, 1);
}

}  // namespace
}  // namespace vistrama
