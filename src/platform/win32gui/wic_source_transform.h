#pragma once

#include <wincodec.h>

// IWICBitmapSourceTransform, through which a codec decodes at a reduced size. The
// mingw-w64 headers do not declare it; this is its layout as Windows defines it.
namespace vistrama {

// A COM interface is released through Release(), never deleted, so it has no virtual
// destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct WicSourceTransform : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rectangle, UINT wide, UINT high,
                                               WICPixelFormatGUID* format,
                                               WICBitmapTransformOptions transform, UINT stride,
                                               UINT bufferSize, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* wide, UINT* high) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                         BOOL* supported) = 0;
};
#pragma GCC diagnostic pop

}  // namespace vistrama

__CRT_UUID_DECL(vistrama::WicSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d, 0x5a,
                0x0c, 0x13, 0xb9, 0x40)
