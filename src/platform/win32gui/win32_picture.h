#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/window_system.h"

namespace vistrama {

// A picture as the WIC loader delivers it: its natural (upright) size, and its upright
// pixels in a top-down 32-bit DIB section with premultiplied alpha, which may have been
// decoded at a reduced size that is still the size it is drawn at on this screen.
class Win32Picture final : public Picture {
 public:
  // Takes the bitmap, or throws Out of memory when there is none.
  Win32Picture(std::int32_t naturalWide, std::int32_t naturalHigh, HBITMAP bitmap, int pixelsWide,
               int pixelsHigh);
  ~Win32Picture() override;
  Win32Picture(const Win32Picture&) = delete;
  Win32Picture& operator=(const Win32Picture&) = delete;

  std::int32_t PixelsWide() const override { return naturalWide_; }
  std::int32_t PixelsHigh() const override { return naturalHigh_; }

  HBITMAP Bitmap() const { return bitmap_; }
  int BitmapWide() const { return bitmapWide_; }
  int BitmapHigh() const { return bitmapHigh_; }

 private:
  std::int32_t naturalWide_;
  std::int32_t naturalHigh_;
  HBITMAP bitmap_;
  int bitmapWide_;
  int bitmapHigh_;
};

// A top-down 32-bit DIB section of the given size; its bits through `bits`.
HBITMAP CreatePixelBitmap(int wide, int high, void** bits);

}  // namespace vistrama
