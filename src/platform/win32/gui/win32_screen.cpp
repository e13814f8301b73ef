#include "platform/win32/gui/win32_screen.h"

#include <windows.h>

#include <shellscalingapi.h>

namespace vistrama {
namespace {

constexpr unsigned kStandardDpi = 96;

// The DPI of the primary monitor, by the monitor's own setting where Windows tells it.
unsigned PrimaryDpi() {
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT x = 0;
  UINT y = 0;
  if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0) return x;
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kStandardDpi;
}

}  // namespace

float TwipsPerPixelAt(unsigned dpi) {
  return static_cast<float>(1440.0 / dpi);
}

int Win32Screen::PixelsWide() const {
  return GetSystemMetrics(SM_CXSCREEN);
}

int Win32Screen::PixelsHigh() const {
  return GetSystemMetrics(SM_CYSCREEN);
}

float Win32Screen::Width() const {
  return static_cast<float>(PixelsWide() * double{TwipsPerPixelX()});
}

float Win32Screen::Height() const {
  return static_cast<float>(PixelsHigh() * double{TwipsPerPixelY()});
}

float Win32Screen::TwipsPerPixelX() const {
  return TwipsPerPixelAt(PrimaryDpi());
}

float Win32Screen::TwipsPerPixelY() const {
  return TwipsPerPixelAt(PrimaryDpi());
}

}  // namespace vistrama
