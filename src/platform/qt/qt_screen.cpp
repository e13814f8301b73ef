#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vistrama {
namespace {

constexpr double kTwipsPerLogicalPixel = 15.0;

const QScreen& PrimaryScreen() {
  return *QGuiApplication::primaryScreen();
}

float TwipsPerDevicePixel() {
  return static_cast<float>(kTwipsPerLogicalPixel / PrimaryScreen().devicePixelRatio());
}

// A side of the screen in device pixels, whole as the display has them.
double DevicePixels(int logicalPixels) {
  return std::round(logicalPixels * PrimaryScreen().devicePixelRatio());
}

}  // namespace

float QtScreen::Width() const {
  return static_cast<float>(DevicePixels(PrimaryScreen().geometry().width()) *
                            TwipsPerDevicePixel());
}

float QtScreen::Height() const {
  return static_cast<float>(DevicePixels(PrimaryScreen().geometry().height()) *
                            TwipsPerDevicePixel());
}

float QtScreen::TwipsPerPixelX() const {
  return TwipsPerDevicePixel();
}

float QtScreen::TwipsPerPixelY() const {
  return TwipsPerDevicePixel();
}

}  // namespace vistrama
