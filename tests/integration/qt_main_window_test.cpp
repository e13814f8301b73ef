#include "platform/qt/qt_main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_window.h"
#include "doubles/recording_events.h"
#include "run_events.h"

namespace vistrama {
namespace {

using testing::FakeDialogs;
using testing::FakeScreen;
using testing::RecordingEvents;
using testing::RunEventsFor;
using testing::RunEventsUntil;

class QtMainWindowTest : public ::testing::Test {
 protected:
  QtMainWindowTest() {
    dispatch.SetHandlers(events);
    dispatch.RunLoad();
    events.calls.clear();
  }

  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&window, &event);
  }

  void Mouse(QEvent::Type type, Qt::MouseButton button) {
    const QPointF at(5, 5);
    QMouseEvent event(type, at, window.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, {});
    QApplication::sendEvent(&window, &event);
  }

  FakeScreen screen;
  RecordingEvents events;
  FakeDialogs dialogs;
  EventDispatch dispatch{dialogs, [](ExitStatus) {}};
  QtMainWindow window{dispatch, screen};
};

TEST_F(QtMainWindowTest, IsCreatedHiddenWithItsDesignTimeLook) {
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Form1"));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window.Width(), 3744.0f);
  EXPECT_EQ(window.Height(), 2556.0f);
  const auto sizes = window.windowIcon().availableSizes();
  for (const int side : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

TEST_F(QtMainWindowTest, PlacedInTwipsCoversThosePixels) {
  window.SetTop(0);
  window.SetLeft(0);
  window.SetWidth(12000);
  window.SetHeight(9000);
  window.SetBackColor(0);
  EXPECT_EQ(window.Width(), 12000.0f);
  EXPECT_EQ(window.Height(), 9000.0f);
  EXPECT_EQ(window.BackColor(), 0);
  EXPECT_EQ(window.geometry(), QRect(0, 0, 800, 600));
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));
}

TEST_F(QtMainWindowTest, BackColorIsWindowsRgbRedInTheLowByte) {
  window.SetBackColor(0x0000FF);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::red));
  window.SetBackColor(0xFF0000);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::blue));
}

TEST_F(QtMainWindowTest, KeyReleasesGoToTheKeyHandlerOnceEach) {
  Key(QEvent::KeyPress, Qt::Key_Right, {});
  Key(QEvent::KeyRelease, Qt::Key_Right, {}, true);
  Key(QEvent::KeyPress, Qt::Key_Right, {}, true);
  Key(QEvent::KeyRelease, Qt::Key_Right, {});
  Key(QEvent::KeyRelease, Qt::Key_J, Qt::ShiftModifier | Qt::ControlModifier);
  Key(QEvent::KeyRelease, Qt::Key_Return, {});
  EXPECT_EQ(events.calls,
            (std::vector<std::string>{"Form_KeyUp 39 0", "Form_KeyUp 74 3", "Form_KeyUp 13 0"}));
}

TEST_F(QtMainWindowTest, MouseOverTheBlackAreaGoesToTheWindowsHandlers) {
  Mouse(QEvent::MouseButtonPress, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton);
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
  Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
  EXPECT_EQ(events.calls,
            (std::vector<std::string>{"Form_MouseUp 2 0", "Form_MouseUp 1 0", "Form_DblClick"}));
}

// The show's timer waits for this before its first tick: by then the window's first
// paint, black here, has been handed to the screen.
TEST_F(QtMainWindowTest, TellsOnceWhenItIsFirstOnTheScreen) {
  window.SetWidth(12000);
  window.SetHeight(9000);
  window.SetBackColor(0);
  int told = 0;
  QColor paintedWhenTold;
  window.WhenFirstOnScreen([&] {
    ++told;
    QPaintDevice* device = window.backingStore()->paintDevice();
    if (device->devType() == QInternal::Image) {
      paintedWhenTold = static_cast<QImage*>(device)->pixelColor(400, 300);
    }
  });
  RunEventsFor(50);
  EXPECT_EQ(told, 0);
  window.show();
  RunEventsUntil([&] { return told > 0; });
  EXPECT_EQ(told, 1);
  EXPECT_EQ(paintedWhenTold, QColor(Qt::black));
  window.repaint();
  window.update();
  RunEventsFor(50);
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace vistrama
