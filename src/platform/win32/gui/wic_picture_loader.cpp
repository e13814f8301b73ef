#include "platform/win32/gui/wic_picture_loader.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>
#include <vector>

#include "platform/pictures/limits.h"
#include "platform/win32/gui/wic_source_transform.h"
#include "platform/win32/gui/win32_picture.h"
#include "platform/win32/read_only_file.h"
#include "platform/win32/wide_text.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT kBytesPerPixel = 4;

[[noreturn]] void RaiseFor(HRESULT result) {
  if (result == E_OUTOFMEMORY) Raise(FailureNumber::OutOfMemory);
  Raise(FailureNumber::InvalidPicture);
}

void Require(HRESULT result) {
  if (FAILED(result)) RaiseFor(result);
}

PixelSize PlausibleSize(IWICBitmapSource& frame) {
  UINT wide = 0;
  UINT high = 0;
  Require(frame.GetSize(&wide, &high));
  if (wide == 0 || high == 0 ||
      std::uint64_t{wide} * std::uint64_t{high} > std::uint64_t{kMostPicturePixels}) {
    Raise(FailureNumber::InvalidPicture);
  }
  return {static_cast<int>(wide), static_cast<int>(high)};
}

// The EXIF orientation (1 to 8) of a JPEG or TIFF frame; 1, upright, for anything else.
int OrientationOf(IWICBitmapDecoder& decoder, IWICBitmapFrameDecode& frame) {
  GUID container{};
  if (FAILED(decoder.GetContainerFormat(&container))) return 1;
  const wchar_t* query = nullptr;
  if (container == GUID_ContainerFormatJpeg) query = L"/app1/ifd/{ushort=274}";
  if (container == GUID_ContainerFormatTiff) query = L"/ifd/{ushort=274}";
  ComPtr<IWICMetadataQueryReader> metadata;
  if (query == nullptr || FAILED(frame.GetMetadataQueryReader(&metadata))) return 1;
  PROPVARIANT value;
  PropVariantInit(&value);
  int orientation = 1;
  if (SUCCEEDED(metadata->GetMetadataByName(query, &value)) && value.vt == VT_UI2 &&
      value.uiVal >= 1 && value.uiVal <= 8) {
    orientation = value.uiVal;
  }
  PropVariantClear(&value);
  return orientation;
}

class Decoding {
 public:
  Decoding(IWICImagingFactory& factory, PixelSize screen) : factory_(factory), screen_(screen) {}

  std::shared_ptr<const Picture> Load(const ReadOnlyFile& file) {
    ComPtr<IWICBitmapDecoder> decoder;
    Require(factory_.CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file.Handle()),
                                                 nullptr, WICDecodeMetadataCacheOnDemand,
                                                 &decoder));
    ComPtr<IWICBitmapFrameDecode> frame;
    Require(decoder->GetFrame(0, &frame));
    const PixelSize stored = PlausibleSize(*frame.Get());
    const int orientation = OrientationOf(*decoder.Get(), *frame.Get());
    const bool turned = IsTurned(orientation);
    const PixelSize natural = Turned(stored, turned);
    const PixelSize drawn = Turned(DrawnPictureSize(natural, screen_), turned);
    ComPtr<IWICBitmapSource> source = ReducedWherePossible(*frame.Get(), stored, drawn);
    return Finish(ScaledTo(Converted(source), drawn), natural, drawn, orientation);
  }

 private:
  // Where the codec decodes at a reduced size (JPEG by DCT scaling), the smallest size
  // that is still at least the drawn size; else the frame as it is.
  ComPtr<IWICBitmapSource> ReducedWherePossible(IWICBitmapFrameDecode& frame, PixelSize stored,
                                                PixelSize drawn) {
    ComPtr<IWICBitmapSource> whole(&frame);
    ComPtr<WicSourceTransform> transform;
    if (drawn == stored || FAILED(frame.QueryInterface(IID_PPV_ARGS(&transform)))) return whole;
    UINT wide = static_cast<UINT>(drawn.wide);
    UINT high = static_cast<UINT>(drawn.high);
    if (FAILED(transform->GetClosestSize(&wide, &high)) || wide >= UINT(stored.wide) ||
        wide < UINT(drawn.wide) || high < UINT(drawn.high)) {
      return whole;
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
    if (FAILED(transform->GetClosestPixelFormat(&format))) return whole;
    ComPtr<IWICBitmap> reduced;
    Require(factory_.CreateBitmap(wide, high, format, WICBitmapCacheOnLoad, &reduced));
    const WICRect all{0, 0, static_cast<INT>(wide), static_cast<INT>(high)};
    ComPtr<IWICBitmapLock> lock;
    Require(reduced->Lock(&all, WICBitmapLockWrite, &lock));
    UINT stride = 0;
    UINT size = 0;
    BYTE* pixels = nullptr;
    Require(lock->GetStride(&stride));
    Require(lock->GetDataPointer(&size, &pixels));
    if (FAILED(transform->CopyPixels(nullptr, wide, high, &format, WICBitmapTransformRotate0,
                                     stride, size, pixels))) {
      return whole;
    }
    lock.Reset();
    return reduced;
  }

  ComPtr<IWICBitmapSource> Converted(const ComPtr<IWICBitmapSource>& source) {
    ComPtr<IWICFormatConverter> converter;
    Require(factory_.CreateFormatConverter(&converter));
    Require(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppPBGRA,
                                  WICBitmapDitherTypeNone, nullptr, 0.0,
                                  WICBitmapPaletteTypeCustom));
    return converter;
  }

  ComPtr<IWICBitmapSource> ScaledTo(const ComPtr<IWICBitmapSource>& source, PixelSize drawn) {
    UINT wide = 0;
    UINT high = 0;
    Require(source->GetSize(&wide, &high));
    if (wide == UINT(drawn.wide) && high == UINT(drawn.high)) return source;
    ComPtr<IWICBitmapScaler> scaler;
    Require(factory_.CreateBitmapScaler(&scaler));
    Require(scaler->Initialize(source.Get(), UINT(drawn.wide), UINT(drawn.high),
                               WICBitmapInterpolationModeFant));
    return scaler;
  }

  // Pixels are copied once into the bitmap that is drawn, turned on the way where the
  // picture is stored on its side or mirrored.
  std::shared_ptr<const Picture> Finish(const ComPtr<IWICBitmapSource>& source, PixelSize natural,
                                        PixelSize drawn, int orientation) {
    const PixelSize upright = Turned(drawn, IsTurned(orientation));
    const UINT stride = UINT(drawn.wide) * kBytesPerPixel;
    const UINT size = stride * UINT(drawn.high);
    void* bits = nullptr;
    auto picture = std::make_shared<const Win32Picture>(
        natural.wide, natural.high, CreatePixelBitmap(upright.wide, upright.high, &bits),
        upright.wide, upright.high);
    if (orientation == 1) {
      Require(source->CopyPixels(nullptr, stride, size, static_cast<BYTE*>(bits)));
      return picture;
    }
    std::vector<std::uint32_t> stored(std::size_t{size} / kBytesPerPixel);
    Require(source->CopyPixels(nullptr, stride, size, reinterpret_cast<BYTE*>(stored.data())));
    PutUpright(stored.data(), drawn, orientation, static_cast<std::uint32_t*>(bits));
    return picture;
  }

  IWICImagingFactory& factory_;
  PixelSize screen_;
};

}  // namespace

WicPictureLoader::WicPictureLoader(PixelSize screen) : screen_(screen) {
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_));
}

WicPictureLoader::~WicPictureLoader() {
  if (factory_ != nullptr) factory_->Release();
}

std::shared_ptr<const Picture> WicPictureLoader::LoadPicture(const std::string& path) {
  try {
    const ReadOnlyFile file(ToWide(path));
    if (file.IsEmpty() || factory_ == nullptr) Raise(FailureNumber::InvalidPicture);
    return Decoding(*factory_, screen_).Load(file);
  } catch (...) {
    throw CurrentFailure();
  }
}

}  // namespace vistrama
