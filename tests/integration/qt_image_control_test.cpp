#include "platform/qt/qt_image_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <memory>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_window.h"
#include "doubles/recording_events.h"
#include "platform/common/tooltip_text.h"
#include "platform/qt/qt_picture.h"
#include "run_events.h"

namespace vistrama {
namespace {

using testing::FakeDialogs;
using testing::FakePicture;
using testing::FakeScreen;
using testing::RecordingEvents;
using testing::RunEventsUntil;

// The image on a black 800 x 600 window, as the show has it.
class QtImageControlTest : public ::testing::Test {
 protected:
  QtImageControlTest() {
    dispatch.SetHandlers(events);
    dispatch.RunLoad();
    events.calls.clear();
    window.setGeometry(0, 0, 800, 600);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::black));
  }

  // What the window shows.
  QImage Shown() {
    window.show();
    return window.grab().toImage();
  }

  // What the window has painted so far, without letting the event loop paint more.
  QImage Painted() {
    QPaintDevice* device = window.backingStore()->paintDevice();
    return device->devType() == QInternal::Image ? *static_cast<QImage*>(device) : QImage();
  }

  void Send(QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF at(10, 10);
    QMouseEvent event(type, at, image.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, modifiers);
    QApplication::sendEvent(&image, &event);
  }

  FakeScreen screen;
  RecordingEvents events;
  FakeDialogs dialogs;
  EventDispatch dispatch{dialogs, [](ExitStatus) {}};
  QWidget window;
  QtImageControl image{dispatch, screen, &window};
};

// A picture in four colours by quadrant: red, green / blue, white.
std::shared_ptr<const QtPicture> Quadrants(QSize natural, QSize pixels) {
  QImage image(pixels, QImage::Format_RGB32);
  QPainter painter(&image);
  const int w = pixels.width() / 2, h = pixels.height() / 2;
  painter.fillRect(0, 0, w, h, Qt::red);
  painter.fillRect(w, 0, pixels.width() - w, h, Qt::green);
  painter.fillRect(0, h, w, pixels.height() - h, Qt::blue);
  painter.fillRect(w, h, pixels.width() - w, pixels.height() - h, Qt::white);
  painter.end();
  return std::make_shared<QtPicture>(natural, image);
}

TEST_F(QtImageControlTest, StartsWithItsDesignTimeValues) {
  EXPECT_EQ(image.Top(), 0.0f);
  EXPECT_EQ(image.Left(), 0.0f);
  EXPECT_EQ(image.Width(), 972.0f);
  EXPECT_EQ(image.Height(), 372.0f);
  EXPECT_FALSE(image.Stretch());
  EXPECT_TRUE(image.Visible());
  EXPECT_EQ(image.GetPicture(), nullptr);
  EXPECT_EQ(image.ToolTipText(), "");
}

TEST_F(QtImageControlTest, ReportsTheTwipsItWasGivenUnchanged) {
  for (const float value : {-7.5f, -900.0f, 3300.0f, 9015.0f, 0.1f, 12345.678f}) {
    image.SetTop(value);
    image.SetLeft(value);
    image.SetWidth(value);
    image.SetHeight(value);
    EXPECT_EQ(image.Top(), value);
    EXPECT_EQ(image.Left(), value);
    EXPECT_EQ(image.Width(), value);
    EXPECT_EQ(image.Height(), value);
  }
}

TEST_F(QtImageControlTest, WithStretchOffTakesThePicturesNaturalSize) {
  struct Case {
    int wide, high;
  };
  for (const Case c : {Case{400, 300}, Case{600, 1000}, Case{800, 601}, Case{1, 1}}) {
    image.SetPicture(std::make_shared<FakePicture>(c.wide, c.high, ""));
    EXPECT_EQ(image.Width(), 15.0f * c.wide);
    EXPECT_EQ(image.Height(), 15.0f * c.high);
  }
}

TEST_F(QtImageControlTest, WithStretchOnKeepsItsSize) {
  image.SetStretch(true);
  image.SetWidth(5400);
  image.SetHeight(9000);
  image.SetPicture(std::make_shared<FakePicture>(400, 300, ""));
  EXPECT_EQ(image.Width(), 5400.0f);
  EXPECT_EQ(image.Height(), 9000.0f);
}

TEST_F(QtImageControlTest, StretchTurnedOffReturnsToTheNaturalSize) {
  image.SetPicture(std::make_shared<FakePicture>(1600, 1200, ""));
  image.SetStretch(true);
  image.SetWidth(12000);
  image.SetHeight(9000);
  image.SetStretch(false);
  EXPECT_EQ(image.Width(), 24000.0f);
  EXPECT_EQ(image.Height(), 18000.0f);
}

TEST_F(QtImageControlTest, RoundsToPixelsOnlyToDraw) {
  image.SetTop(-7.5f);
  image.SetLeft(3300);
  image.SetWidth(5400);
  image.SetHeight(9015);
  EXPECT_EQ(image.DeviceRect(), QRect(3300 / 15, 0, 360, 601));
}

// Where the picture lands on the 800 x 600 window: its corners have the colours of its
// quadrants and the window is black around it.
struct Placement {
  const char* name;
  QSize natural;
  QSize pixels;  // as decoded: the natural size, the drawn size or something between
  bool stretch;
  QRect twips;  // left, top, width, height
  QRect shown;  // in pixels, within the window
};

class PlacementTest : public QtImageControlTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacementTest, DrawsThePictureWhereItIsPlaced) {
  const Placement& p = GetParam();
  image.SetPicture(Quadrants(p.natural, p.pixels));
  image.SetStretch(p.stretch);
  image.SetWidth(p.twips.width());
  image.SetHeight(p.twips.height());
  image.SetLeft(p.twips.left());
  image.SetTop(p.twips.top());
  const QImage shown = Shown();
  const QRect in = (p.shown & QRect(0, 0, 800, 600)).adjusted(2, 2, -2, -2);
  EXPECT_EQ(shown.pixelColor(in.topLeft()), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(in.topRight()), QColor(Qt::green));
  EXPECT_EQ(shown.pixelColor(in.bottomLeft()), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(in.bottomRight()), QColor(Qt::white));
  if (p.shown.left() > 0) {
    EXPECT_EQ(shown.pixelColor(p.shown.left() - 1, 300), QColor(Qt::black));
  }
  if (p.shown.top() > 0) {
    EXPECT_EQ(shown.pixelColor(400, p.shown.top() - 1), QColor(Qt::black));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlacementTest,
                         ::testing::Values(Placement{"FitsUnscaled",
                                                     {400, 300},
                                                     {400, 300},
                                                     false,
                                                     {3000, 2250, 6000, 4500},
                                                     {200, 150, 400, 300}},
                                           Placement{"ScaledDownFromFullSize",
                                                     {1600, 1200},
                                                     {1600, 1200},
                                                     true,
                                                     {0, 0, 12000, 9000},
                                                     {0, 0, 800, 600}},
                                           Placement{"DecodedAtTheDrawnSize",
                                                     {1600, 1200},
                                                     {800, 600},
                                                     true,
                                                     {0, 0, 12000, 9000},
                                                     {0, 0, 800, 600}},
                                           Placement{"DecodedAtTheDrawnSizeCut",
                                                     {4000, 3600},
                                                     {800, 720},
                                                     true,
                                                     {0, -900, 12000, 10800},
                                                     {0, -60, 800, 720}},
                                           Placement{"TallToFullHeight",
                                                     {600, 1000},
                                                     {600, 1000},
                                                     true,
                                                     {3300, 0, 5400, 9000},
                                                     {220, 0, 360, 600}},
                                           Placement{"WideCutAboveAndBelow",
                                                     {1000, 900},
                                                     {1000, 900},
                                                     true,
                                                     {0, -900, 12000, 10800},
                                                     {0, -60, 800, 720}},
                                           Placement{"DecodedLargeCut",
                                                     {4000, 3600},
                                                     {1000, 900},
                                                     true,
                                                     {0, -900, 12000, 10800},
                                                     {0, -60, 800, 720}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(QtImageControlTest, AHiddenImageIsNotDrawn) {
  image.SetPicture(Quadrants({400, 300}, {400, 300}));
  image.SetVisible(false);
  EXPECT_FALSE(image.Visible());
  EXPECT_EQ(Shown().pixelColor(5, 5), QColor(Qt::black));
}

// The picture reaches the screen before the handler that placed it returns, so that
// the next tick cannot replace it unseen; the black where the earlier picture was is
// painted with it.
TEST_F(QtImageControlTest, MadeVisibleInAWindowOnTheScreenItIsPaintedAtOnce) {
  QImage grey(800, 600, QImage::Format_RGB32);
  grey.fill(Qt::gray);
  image.SetPicture(std::make_shared<QtPicture>(grey.size(), grey));
  window.show();
  RunEventsUntil([&] { return window.windowHandle()->isExposed() && !Painted().isNull(); });
  QApplication::processEvents();
  image.SetPicture(Quadrants({400, 300}, {400, 300}));
  image.SetVisible(false);
  image.SetLeft(3000);
  image.SetTop(2250);
  image.SetVisible(true);
  const QImage painted = Painted();
  EXPECT_EQ(painted.pixelColor(205, 155), QColor(Qt::red));
  EXPECT_EQ(painted.pixelColor(595, 445), QColor(Qt::white));
  EXPECT_EQ(painted.pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(painted.pixelColor(795, 595), QColor(Qt::black));
}

TEST_F(QtImageControlTest, CaptionBecomesTheTooltip) {
  image.SetToolTipText("玫瑰 <b>Roses</b>");
  EXPECT_EQ(image.ToolTipText(), "玫瑰 <b>Roses</b>");
  EXPECT_TRUE(image.toolTip().contains(QStringLiteral("&lt;b&gt;")));
}

// The control keeps the whole caption, and the tooltip lays out only its start.
TEST_F(QtImageControlTest, ALongCaptionIsCutInTheTooltipOnly) {
  const std::string caption(5'000'000, 'x');
  image.SetToolTipText(caption);
  EXPECT_EQ(image.ToolTipText(), caption);
  EXPECT_EQ(image.toolTip(),
            QString(static_cast<qsizetype>(kTooltipCharacters), QLatin1Char('x')) + QChar(0x2026));
}

TEST_F(QtImageControlTest, MouseReleasesGoToItsHandlerWithButtonAndShift) {
  Send(QEvent::MouseButtonPress, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::ShiftModifier);
  Send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(events.calls,
            (std::vector<std::string>{"SlideImage_MouseUp 1 0", "SlideImage_MouseUp 2 1",
                                      "SlideImage_MouseUp 4 6"}));
}

// Qt delivers a double-click as press, release, double-click, release: the first
// release steps before the double-click ends the show.
TEST_F(QtImageControlTest, DoubleClickComesAfterTheFirstRelease) {
  Send(QEvent::MouseButtonPress, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton);
  Send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  ASSERT_GE(events.calls.size(), 2u);
  EXPECT_EQ(events.calls[0], "SlideImage_MouseUp 1 0");
  EXPECT_EQ(events.calls[1], "SlideImage_DblClick");
}

}  // namespace
}  // namespace vistrama
