#include "platform/win32gui/win32_picture.h"

#include "runtime/failure.h"

namespace vistrama {

Win32Picture::Win32Picture(std::int32_t naturalWide, std::int32_t naturalHigh, HBITMAP bitmap,
                           int pixelsWide, int pixelsHigh)
    : naturalWide_(naturalWide),
      naturalHigh_(naturalHigh),
      bitmap_(bitmap),
      bitmapWide_(pixelsWide),
      bitmapHigh_(pixelsHigh) {
  if (bitmap_ == nullptr) Raise(FailureNumber::OutOfMemory);
}

Win32Picture::~Win32Picture() {
  DeleteObject(bitmap_);
}

HBITMAP CreatePixelBitmap(int wide, int high, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = wide;
  info.bmiHeader.biHeight = -high;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace vistrama
