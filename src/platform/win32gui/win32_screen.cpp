#include "platform/win32gui/win32_screen.h"

#include <windows.h>

#include <shellscalingapi.h>

namespace vistrama {
namespace {

constexpr unsigned kStandardDpi = 96;

using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

// Windows 8.1 brought the monitor's own DPI, in a library that Windows 7 lacks: it is
// looked up when the program runs, so that the program still starts there.
DpiForMonitor MonitorDpiCall() {
  const HMODULE library = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<DpiForMonitor>(
      reinterpret_cast<void*>(GetProcAddress(library, "GetDpiForMonitor")));
}

// The DPI of the primary monitor, by the monitor's own setting where Windows tells it,
// else the system's.
unsigned PrimaryDpi() {
  static const DpiForMonitor dpiForMonitor = MonitorDpiCall();
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT x = 0;
  UINT y = 0;
  if (dpiForMonitor != nullptr && SUCCEEDED(dpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) &&
      x > 0) {
    return x;
  }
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
