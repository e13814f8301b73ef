#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <cmath>

#include "platform/qt/published_display_profile.h"
#include "platform/qt/show_screen.h"

namespace vistrama {
namespace {

constexpr double kTwipsPerLogicalPixel = 15.0;

float TwipsPerDevicePixel(const QScreen& monitor) {
  return static_cast<float>(kTwipsPerLogicalPixel / monitor.devicePixelRatio());
}

// A side of the monitor in device pixels, whole as the display has them.
double DevicePixels(const QScreen& monitor, int logicalPixels) {
  return std::round(logicalPixels * monitor.devicePixelRatio());
}

}  // namespace

QtScreen::QtScreen() : monitor_(ShowScreen()) {
  PublishDisplayProfile(Monitor());
}

QScreen& QtScreen::Monitor() const {
  return monitor_ != nullptr ? *monitor_ : *QGuiApplication::primaryScreen();
}

float QtScreen::Width() const {
  const QScreen& monitor = Monitor();
  return static_cast<float>(DevicePixels(monitor, monitor.geometry().width()) *
                            TwipsPerDevicePixel(monitor));
}

float QtScreen::Height() const {
  const QScreen& monitor = Monitor();
  return static_cast<float>(DevicePixels(monitor, monitor.geometry().height()) *
                            TwipsPerDevicePixel(monitor));
}

float QtScreen::TwipsPerPixelX() const {
  return TwipsPerDevicePixel(Monitor());
}

float QtScreen::TwipsPerPixelY() const {
  return TwipsPerDevicePixel(Monitor());
}

}  // namespace vistrama
