#include "platform/win32gui/wic_picture_loader.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/byte_source.h"
#include "platform/common/jpeg_orientation.h"
#include "platform/file_identity.h"
#include "platform/physical_memory.h"
#include "platform/picture_limits.h"
#include "platform/win32/read_only_file.h"
#include "platform/win32/wide_text.h"
#include "platform/win32gui/upright_pixels.h"
#include "platform/win32gui/wic_source_transform.h"
#include "platform/win32gui/wic_working_memory.h"
#include "platform/win32gui/win32_picture.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT kBytesPerPixel = 4;

// The converted rows that one band of the drawn picture may ask of its source at once.
constexpr std::int64_t kBandBytes = std::int64_t{16} << 20;

// Counted for a pixel format that WIC cannot describe: the widest it has.
constexpr UINT kWidestPixelBits = 128;

[[noreturn]] void RaiseFor(HRESULT result) {
  if (result == E_OUTOFMEMORY) Raise(FailureNumber::OutOfMemory);
  Raise(FailureNumber::InvalidPicture);
}

void Require(HRESULT result) {
  if (FAILED(result)) RaiseFor(result);
}

void RequireWithin(std::int64_t bytes, std::int64_t most) {
  if (bytes > most) Raise(FailureNumber::InvalidPicture);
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

// The bits of one pixel in `format`.
UINT PixelBitsOf(IWICImagingFactory& factory, const WICPixelFormatGUID& format) {
  ComPtr<IWICComponentInfo> component;
  ComPtr<IWICPixelFormatInfo> info;
  UINT bits = 0;
  if (FAILED(factory.CreateComponentInfo(format, &component)) || FAILED(component.As(&info)) ||
      FAILED(info->GetBitsPerPixel(&bits)) || bits == 0) {
    return kWidestPixelBits;
  }
  return bits;
}

// The bits of one pixel in the format that the codec decodes the frame to.
UINT PixelBits(IWICImagingFactory& factory, IWICBitmapSource& frame) {
  WICPixelFormatGUID format{};
  if (FAILED(frame.GetPixelFormat(&format))) return kWidestPixelBits;
  return PixelBitsOf(factory, format);
}

// The picture file's bytes for a walk over its header; WIC reads the file afterwards
// from its start.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(HANDLE file) : file_(file) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    DWORD read = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
    if (!ReadFile(file_, buffer, wanted, &read, nullptr)) return 0;
    return read;
  }

  void Rewind() override { SetFilePointerEx(file_, LARGE_INTEGER{}, nullptr, FILE_BEGIN); }

 private:
  HANDLE file_;
};

// A JPEG's orientation from its own Exif segment, as on every platform: WIC's JPEG
// codecs do not all report it.
std::optional<int> JpegOrientationOf(const ReadOnlyFile& file) {
  FileBytes bytes(file.Handle());
  const std::optional<int> orientation = JpegOrientation(bytes);
  bytes.Rewind();
  return orientation;
}

// Wine's PNG codec decodes the whole picture as the decoder is made, before its size can
// be asked: a PNG's own header is checked against the limits first, in the pixel format
// that the codec keeps (its channels at its bit depth).
void RequirePngWithinLimits(const ReadOnlyFile& file) {
  FileBytes bytes(file.Handle());
  unsigned char header[26] = {};
  std::size_t got = 0;
  while (got < sizeof header) {
    const std::size_t read = bytes.Read(reinterpret_cast<char*>(header) + got, sizeof header - got);
    if (read == 0) break;
    got += read;
  }
  bytes.Rewind();
  if (got < sizeof header || std::memcmp(header, "\x89PNG\r\n\x1A\n", 8) != 0 ||
      std::memcmp(header + 12, "IHDR", 4) != 0) {
    return;
  }
  const auto big = [&](int at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
           std::uint32_t{header[at + 2]} << 8 | header[at + 3];
  };
  const std::uint64_t pixels = std::uint64_t{big(16)} * big(20);
  constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  const int colour = header[25];
  const int channels = colour < 7 && kChannels[colour] > 0 ? kChannels[colour] : 4;
  if (pixels > std::uint64_t{kMostPicturePixels}) Raise(FailureNumber::InvalidPicture);
  RequireWithin(
      static_cast<std::int64_t>(pixels * static_cast<std::uint64_t>(channels * header[24]) / 8),
      kMostDecoderBytes);
}

// A TIFF frame's orientation (1 to 8) as WIC reads it; 1, upright, for anything else.
int TiffOrientationOf(IWICBitmapDecoder& decoder, IWICBitmapFrameDecode& frame) {
  GUID container{};
  if (FAILED(decoder.GetContainerFormat(&container)) || container != GUID_ContainerFormatTiff) {
    return 1;
  }
  ComPtr<IWICMetadataQueryReader> metadata;
  if (FAILED(frame.GetMetadataQueryReader(&metadata))) return 1;
  PROPVARIANT value;
  PropVariantInit(&value);
  int orientation = 1;
  if (SUCCEEDED(metadata->GetMetadataByName(L"/ifd/{ushort=274}", &value)) && value.vt == VT_UI2 &&
      value.uiVal >= 1 && value.uiVal <= 8) {
    orientation = value.uiVal;
  }
  PropVariantClear(&value);
  return orientation;
}

// The drawn size with a row and a column at least: a side that the show draws zero
// pixels wide (a strip far longer than the screen) is decoded one pixel wide.
PixelSize DecodedSize(PixelSize natural, const ScreenTwips& screen) {
  const PixelSize drawn = DrawnPictureSize(natural, screen);
  return {std::max(1, drawn.wide), std::max(1, drawn.high)};
}

class Decoding {
 public:
  Decoding(IWICImagingFactory& factory, const ScreenTwips& screen)
      : factory_(factory), screen_(screen) {}

  std::shared_ptr<const Picture> Load(const ReadOnlyFile& file) {
    RequirePngWithinLimits(file);
    const std::optional<int> jpegOrientation = JpegOrientationOf(file);
    ComPtr<IWICBitmapDecoder> decoder;
    Require(factory_.CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file.Handle()),
                                                 nullptr, WICDecodeMetadataCacheOnDemand,
                                                 &decoder));
    GUID container{};
    if (SUCCEEDED(decoder->GetContainerFormat(&container))) {
      working_ = WicWorkingMemory(container, PhysicalMemoryBytes());
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    Require(decoder->GetFrame(0, &frame));
    const PixelSize stored = PlausibleSize(*frame.Get());
    const int orientation =
        jpegOrientation.value_or(TiffOrientationOf(*decoder.Get(), *frame.Get()));
    const bool turned = IsTurned(orientation);
    const PixelSize natural = Turned(stored, turned);
    const PixelSize drawn = Turned(DecodedSize(natural, screen_), turned);
    ComPtr<IWICBitmapSource> source = ReducedWherePossible(*frame.Get(), stored, drawn);
    UINT sourceWide = 0;
    UINT sourceHigh = 0;
    Require(source->GetSize(&sourceWide, &sourceHigh));
    return Finish(ScaledTo(Converted(source), drawn), natural, drawn, orientation,
                  BandRows(PixelSize{int(sourceWide), int(sourceHigh)}, drawn));
  }

 private:
  // Where the codec decodes at a reduced size (JPEG by DCT scaling), the smallest size
  // that is still at least the drawn size, held once; else the frame as it is. Codecs
  // may hold a whole frame in its own pixel format however its rows are asked for, so
  // that is what either way must fit in a decoder's working memory.
  ComPtr<IWICBitmapSource> ReducedWherePossible(IWICBitmapFrameDecode& frame, PixelSize stored,
                                                PixelSize drawn) {
    ComPtr<IWICBitmapSource> whole(&frame);
    const std::int64_t wholeBytes =
        std::int64_t{stored.wide} * stored.high * PixelBits(factory_, frame) / 8;
    ComPtr<WicSourceTransform> transform;
    if (drawn == stored || FAILED(frame.QueryInterface(IID_PPV_ARGS(&transform)))) {
      RequireWithin(wholeBytes, working_);
      return whole;
    }
    UINT wide = static_cast<UINT>(drawn.wide);
    UINT high = static_cast<UINT>(drawn.high);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
    if (FAILED(transform->GetClosestSize(&wide, &high)) || wide >= UINT(stored.wide) ||
        wide < UINT(drawn.wide) || high < UINT(drawn.high) ||
        FAILED(transform->GetClosestPixelFormat(&format))) {
      RequireWithin(wholeBytes, working_);
      return whole;
    }
    RequireWithin(std::int64_t{wide} * high * PixelBitsOf(factory_, format) / 8, working_);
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
      lock.Reset();
      reduced.Reset();
      RequireWithin(wholeBytes, working_);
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

  // Rows of the drawn picture asked for at once: a scaler asks its source for every row
  // that the band covers, converted, so a band may cover no more than kBandBytes of them.
  static UINT BandRows(PixelSize source, PixelSize drawn) {
    const std::int64_t sourceRowsPerRow = (source.high + drawn.high - 1) / drawn.high + 1;
    const std::int64_t rowBytes = std::int64_t{source.wide} * kBytesPerPixel * sourceRowsPerRow;
    return static_cast<UINT>(std::clamp<std::int64_t>(kBandBytes / rowBytes, 1, drawn.high));
  }

  static void CopyInBands(IWICBitmapSource& source, PixelSize drawn, UINT bandRows, BYTE* into) {
    const UINT stride = UINT(drawn.wide) * kBytesPerPixel;
    for (UINT top = 0; top < UINT(drawn.high); top += bandRows) {
      const UINT rows = std::min(bandRows, UINT(drawn.high) - top);
      const WICRect band{0, INT(top), drawn.wide, INT(rows)};
      Require(source.CopyPixels(&band, stride, stride * rows, into + std::size_t{top} * stride));
    }
  }

  // Pixels are copied once into the bitmap that is drawn, band by band, turned on the way
  // where the picture is stored on its side or mirrored.
  std::shared_ptr<const Picture> Finish(const ComPtr<IWICBitmapSource>& source, PixelSize natural,
                                        PixelSize drawn, int orientation, UINT bandRows) {
    const PixelSize upright = Turned(drawn, IsTurned(orientation));
    const std::size_t size = std::size_t{UINT(drawn.wide)} * kBytesPerPixel * UINT(drawn.high);
    void* bits = nullptr;
    auto picture = std::make_shared<const Win32Picture>(
        natural.wide, natural.high, CreatePixelBitmap(upright.wide, upright.high, &bits),
        upright.wide, upright.high);
    if (orientation == 1) {
      CopyInBands(*source.Get(), drawn, bandRows, static_cast<BYTE*>(bits));
      return picture;
    }
    std::vector<std::uint32_t> stored(size / kBytesPerPixel);
    CopyInBands(*source.Get(), drawn, bandRows, reinterpret_cast<BYTE*>(stored.data()));
    PutUpright(stored.data(), drawn, orientation, static_cast<std::uint32_t*>(bits));
    return picture;
  }

  IWICImagingFactory& factory_;
  const ScreenTwips& screen_;
  // What the codec of this file may keep of its frame.
  std::int64_t working_ = kMostDecoderBytes;
};

// COM and a WIC factory for a thread other than the loader's own, for as long as the
// thread runs.
class ThreadFactory {
 public:
  ThreadFactory() : com_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                     IID_PPV_ARGS(&factory_));
  }
  ~ThreadFactory() {
    factory_.Reset();
    if (SUCCEEDED(com_)) CoUninitialize();
  }
  ThreadFactory(const ThreadFactory&) = delete;
  ThreadFactory& operator=(const ThreadFactory&) = delete;

  IWICImagingFactory* Get() const { return factory_.Get(); }

 private:
  HRESULT com_;
  ComPtr<IWICImagingFactory> factory_;
};

}  // namespace

WicPictureLoader::WicPictureLoader(const ScreenTwips& screen) : screen_(screen) {
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_));
}

WicPictureLoader::~WicPictureLoader() {
  if (factory_ != nullptr) factory_->Release();
}

std::shared_ptr<const Picture> WicPictureLoader::LoadPicture(const std::string& path) {
  return Decode(path, 1).picture;
}

// WIC decodes on the calling thread alone.
PictureSource::Decoded WicPictureLoader::Decode(const std::string& path, int) {
  try {
    const ReadOnlyFile file(ToWide(path));
    const std::optional<FileIdentity> identity =
        FileIdentityOfHandle(reinterpret_cast<std::intptr_t>(file.Handle()));
    IWICImagingFactory* factory = FactoryOfThisThread();
    if (file.IsEmpty() || factory == nullptr) Raise(FailureNumber::InvalidPicture);
    std::shared_ptr<const Picture> picture = Decoding(*factory, screen_).Load(file);
    const auto& pixels = dynamic_cast<const Win32Picture&>(*picture);
    const std::size_t bytes = std::size_t{kBytesPerPixel} *
                              static_cast<std::size_t>(pixels.BitmapWide()) *
                              static_cast<std::size_t>(pixels.BitmapHigh());
    return {std::move(picture), identity, bytes};
  } catch (...) {
    throw CurrentFailure();
  }
}

std::optional<FileIdentity> WicPictureLoader::IdentityNow(const std::string& path) {
  return FileIdentityOfPath(path);
}

IWICImagingFactory* WicPictureLoader::FactoryOfThisThread() const {
  if (std::this_thread::get_id() == owner_) return factory_;
  thread_local const ThreadFactory factory;
  return factory.Get();
}

}  // namespace vistrama
