// Checks of the Win32 platform's rules on their inputs, run under Wine: how the argument
// is cut from a command line, the program's folder, the drawn size of a picture, twips
// per pixel at each DPI, EXIF orientation, the working memory of WIC's codecs, what the
// WIC loader makes of real and broken files, files held open by another program, the
// screen kept awake, files' identities, and pictures prepared ahead on threads of their
// own. Prints each failed check and exits non-zero when any failed.
#include <windows.h>

#include <wincodec.h>
#include <wrl/client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/drawn_size.h"
#include "platform/common/prepared_pictures.h"
#include "platform/file_identity.h"
#include "platform/physical_memory.h"
#include "platform/picture_limits.h"
#include "platform/regular_file.h"
#include "platform/screen_awake.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/read_only_file.h"
#include "platform/win32/wide_text.h"
#include "platform/win32gui/upright_pixels.h"
#include "platform/win32gui/wic_picture_loader.h"
#include "platform/win32gui/wic_working_memory.h"
#include "platform/win32gui/win32_picture.h"
#include "platform/win32gui/win32_screen.h"
#include "runtime/failure.h"

namespace {

using namespace vistrama;

int failures = 0;

void Check(bool passed, const std::string& what) {
  if (passed) return;
  ++failures;
  std::printf("FAIL: %s\n", what.c_str());
}

void CheckArguments() {
  const struct {
    const wchar_t* line;
    const wchar_t* argument;
  } cases[] = {
      {L"\"C:\\Program Files\\Vistrama\\Vistrama.exe\" \"C:\\Shows\\trip.vtm\"",
       L"\"C:\\Shows\\trip.vtm\""},
      {L"C:\\Vistrama\\Vistrama.exe trip.vtm", L"trip.vtm"},
      {L"Vistrama.exe", L""},
      {L"\"C:\\Vistrama\\Vistrama.exe\"", L""},
      {L"Vistrama.exe \t  a b  ", L"a b  "},
      {L"\"unclosed name", L""},
  };
  for (const auto& c : cases) {
    Check(ArgumentOf(c.line) == c.argument, "argument of " + FromWide(c.line));
  }
}

void CheckFolders() {
  Check(FolderOf(L"C:\\Shows\\Vistrama.exe") == L"C:\\Shows", "folder of a program in a folder");
  Check(FolderOf(L"C:\\Vistrama.exe") == L"C:\\", "folder of a program at a drive's root");
  Check(FolderOf(L"\\\\server\\share\\Vistrama.exe") == L"\\\\server\\share",
        "folder of a program on a share");
}

// The drawn size is the one that the Linux side computes too: fitted in twips by the
// show's own steps, so that at 2560 x 1440 a 4189 x 4180 picture is 2560 x 2555, where
// fitting in pixels gave one row less.
void CheckDrawnSizes() {
  const struct {
    PixelSize screen;
    float twipsPerPixel;
    PixelSize natural;
    PixelSize drawn;
  } cases[] = {
      {{800, 600}, 15, {1600, 1200}, {800, 600}},
      {{800, 600}, 15, {600, 1000}, {360, 600}},
      {{800, 600}, 15, {400, 300}, {400, 300}},
      {{800, 600}, 15, {800, 600}, {800, 600}},
      {{800, 600}, 15, {1000, 900}, {800, 720}},
      {{800, 600}, 15, {700, 700}, {800, 800}},
      {{800, 600}, 15, {800, 601}, {800, 601}},
      {{800, 600}, 15, {100000, 1}, {800, 0}},
      {{2560, 1440}, 15, {4189, 4180}, {2560, 2555}},
      {{3840, 2160}, 7.5f, {7680, 4320}, {3840, 2160}},
  };
  for (const auto& c : cases) {
    const PixelSize drawn = DrawnPictureSize(c.natural, ScreenOfPixels(c.screen, c.twipsPerPixel));
    Check(drawn == c.drawn, "drawn size of " + std::to_string(c.natural.wide) + "x" +
                                std::to_string(c.natural.high) + ": " + std::to_string(drawn.wide) +
                                "x" + std::to_string(drawn.high));
  }
}

// Twips per pixel follow the monitor's DPI: 15 at 96 DPI, 10 at 144.
void CheckTwipsPerPixel() {
  const struct {
    unsigned dpi;
    float twips;
  } cases[] = {{96, 15.0f}, {120, 12.0f}, {144, 10.0f}, {192, 7.5f}};
  for (const auto& c : cases) {
    Check(TwipsPerPixelAt(c.dpi) == c.twips, "twips per pixel at " + std::to_string(c.dpi));
  }
}

// A 3 x 2 picture whose pixels are numbered 0 1 2 / 3 4 5, upright in each orientation.
void CheckOrientations() {
  const std::vector<std::uint32_t> stored{0, 1, 2, 3, 4, 5};
  const struct {
    int orientation;
    std::vector<std::uint32_t> upright;
  } cases[] = {
      {1, {0, 1, 2, 3, 4, 5}}, {2, {2, 1, 0, 5, 4, 3}}, {3, {5, 4, 3, 2, 1, 0}},
      {4, {3, 4, 5, 0, 1, 2}}, {5, {0, 3, 1, 4, 2, 5}}, {6, {3, 0, 4, 1, 5, 2}},
      {7, {5, 2, 4, 1, 3, 0}}, {8, {2, 5, 1, 4, 0, 3}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> upright(6);
    PutUpright(stored.data(), PixelSize{3, 2}, c.orientation, upright.data());
    Check(upright == c.upright, "orientation " + std::to_string(c.orientation));
  }
}

// A phone's photo in a Store codec's 32 or 64 bits a pixel fits: 24 megapixels on any
// machine, 200 in the share of 8 GB; the formats Windows decodes itself keep a decoder's
// working memory, whatever the machine.
void CheckWicWorkingMemory() {
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  const std::int64_t phone = std::int64_t{5712} * 4284 * 8;
  const std::int64_t most = std::int64_t{16320} * 12240 * 4;
  Check(WicWorkingMemory(GUID_ContainerFormatHeif, 8 * kGiB) == 2 * kGiB, "HEIF's share of 8 GB");
  Check(WicWorkingMemory(GUID_ContainerFormatHeif, 8 * kGiB) > most,
        "a 200-megapixel HEIF fits a quarter of 8 GB");
  Check(WicWorkingMemory(GUID_ContainerFormatHeif, kGiB / 2) == kMostWholePictureBytes,
        "never below the least a whole picture may take");
  Check(WicWorkingMemory(GUID_ContainerFormatHeif, 0) >= phone,
        "a 24-megapixel HEIF at 64 bits a pixel fits on any machine");
  const GUID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  Check(WicWorkingMemory(unknown, 8 * kGiB) == 2 * kGiB, "an added codec's share of 8 GB");
  for (const GUID& own : {GUID_ContainerFormatPng, GUID_ContainerFormatJpeg,
                          GUID_ContainerFormatTiff, GUID_ContainerFormatBmp}) {
    Check(WicWorkingMemory(own, 8 * kGiB) == kMostDecoderBytes, "Windows' own codec");
  }
  Check(PhysicalMemoryBytes() > 0, "the machine's physical memory");
}

std::string Little(std::uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

std::uint32_t BmpPixelBytes(int wide, int high) {
  return static_cast<std::uint32_t>((wide * 3 + 3) / 4 * 4) * static_cast<std::uint32_t>(high);
}

// The headers of a 24-bit BMP of the given size.
std::string BmpHeader(int wide, int high) {
  const std::uint32_t size = BmpPixelBytes(wide, high);
  std::string file = "BM" + Little(54 + size, 4) + Little(0, 4) + Little(54, 4);
  file += Little(40, 4) + Little(wide, 4) + Little(high, 4) + Little(1, 2) + Little(24, 2);
  return file + Little(0, 4) + Little(size, 4) + Little(2835, 4) + Little(2835, 4) + Little(0, 8);
}

// A black-and-white BMP of the given size, in stripes.
std::string BilevelBmp(int wide, int high) {
  const std::uint32_t size = static_cast<std::uint32_t>((wide + 31) / 32 * 4 * high);
  std::string file = "BM" + Little(62 + size, 4) + Little(0, 4) + Little(62, 4);
  file += Little(40, 4) + Little(wide, 4) + Little(high, 4) + Little(1, 2) + Little(1, 2);
  file += Little(0, 4) + Little(size, 4) + Little(2835, 4) + Little(2835, 4) + Little(2, 4);
  return file + Little(2, 4) + Little(0, 4) + Little(0xFFFFFF, 4) + std::string(size, '\x55');
}

// A 24-bit BMP of the given size, all grey.
std::string Bmp(int wide, int high) {
  return BmpHeader(wide, high) + std::string(BmpPixelBytes(wide, high), '\x80');
}

void Write(const std::wstring& path, const std::string& bytes) {
  std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

std::string Read(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Encodes a 40 x 20 picture, left half red and right half blue, as a JPEG at `path`.
void EncodeJpeg(const std::wstring& path) {
  using Microsoft::WRL::ComPtr;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  factory->CreateStream(&stream);
  stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
  factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder);
  encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  encoder->CreateNewFrame(&frame, nullptr);
  frame->Initialize(nullptr);
  frame->SetSize(40, 20);
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  frame->SetPixelFormat(&format);
  std::string pixels;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x)
      pixels += x < 20 ? std::string("\0\0\xFF", 3) : std::string("\xFF\0\0", 3);
  }
  frame->WritePixels(20, 40 * 3, UINT(pixels.size()), reinterpret_cast<BYTE*>(pixels.data()));
  frame->Commit();
  encoder->Commit();
}

// That JPEG with an Exif segment of the given orientation right after its start.
void WriteTurnedJpeg(const std::wstring& path, int orientation) {
  EncodeJpeg(path + L".plain");
  const std::string jpeg = Read(path + L".plain");
  DeleteFileW((path + L".plain").c_str());
  std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
  exif += static_cast<char>(orientation) + std::string(7, '\0');
  const std::string segment = std::string("\xFF\xE1", 2) +
                              static_cast<char>((exif.size() + 2) >> 8) +
                              static_cast<char>((exif.size() + 2) & 0xFF) + exif;
  Write(path, jpeg.size() < 2 ? jpeg : jpeg.substr(0, 2) + segment + jpeg.substr(2));
}

int FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.Number();
  }
  return 0;
}

// The picture at `path`, or nothing when the loader raised a failure, which fails.
std::shared_ptr<const Win32Picture> Loaded(WicPictureLoader& loader, const std::string& path) {
  try {
    return std::dynamic_pointer_cast<const Win32Picture>(loader.LoadPicture(path));
  } catch (const Failure& failure) {
    Check(false, path + " raised " + std::to_string(failure.Number()));
  }
  return nullptr;
}

void CheckLoader(const std::wstring& folder) {
  WicPictureLoader loader(ScreenOfPixels(PixelSize{800, 600}));
  const std::string base = FromWide(folder);
  Write(folder + L"\\small.bmp", Bmp(400, 300));
  Write(folder + L"\\wide.bmp", Bmp(1600, 1200));
  Write(folder + L"\\empty.png", "");
  Write(folder + L"\\text.jpg", "no picture in here");
  // A BMP header that claims 50000 x 50000 pixels and holds none of them.
  Write(folder + L"\\bomb.bmp", BmpHeader(50000, 50000));
  CreateDirectoryW((folder + L"\\folder.png").c_str(), nullptr);
  // Within the pixels a picture may have, but 300 MB in the codec's own pixel format.
  Write(folder + L"\\over.bmp", BmpHeader(10000, 10000));
  Write(folder + L"\\fitted.bmp", BilevelBmp(4189, 4180));
  WriteTurnedJpeg(folder + L"\\turned.jpg", 6);
  // Formats whose codecs Windows gets from the Store, and Wine lacks: the file is handed
  // to WIC like any other, and without a codec it is an invalid picture.
  Write(folder + L"\\photo.heic", std::string("\0\0\0\x18"
                                              "ftypheic\0\0\0\0mif1heic",
                                              24) +
                                      std::string(200, '\x01'));
  Write(folder + L"\\photo.avif", std::string("\0\0\0\x18"
                                              "ftypavif\0\0\0\0mif1avif",
                                              24) +
                                      std::string(200, '\x01'));
  Write(folder + L"\\photo.jxl",
        std::string("\xFF\x0A\xFA\x7F\x01\x90\x08", 7) + std::string(200, '\x01'));
  Write(folder + L"\\photo.cr3", std::string("\0\0\0\x18"
                                             "ftypcrx \0\0\0\x01"
                                             "crx isom",
                                             24) +
                                     std::string(200, '\x01'));

  const auto small = Loaded(loader, base + "\\small.bmp");
  Check(small && small->PixelsWide() == 400 && small->PixelsHigh() == 300, "natural size of a BMP");
  const auto wide = Loaded(loader, base + "\\wide.bmp");
  Check(wide && wide->PixelsWide() == 1600 && wide->PixelsHigh() == 1200,
        "natural size of a picture larger than the screen");

  // Decoded at the size the image control draws it, as on Linux.
  WicPictureLoader large(ScreenOfPixels(PixelSize{2560, 1440}));
  const auto fitted = Loaded(large, base + "\\fitted.bmp");
  Check(fitted != nullptr && fitted->BitmapWide() == 2560 && fitted->BitmapHigh() == 2555,
        "a 4189 x 4180 picture is decoded at 2560 x 2555 on a 2560 x 1440 screen");

  // A JPEG's own Exif orientation turns it, whatever the codec reports: stored 40 x 20
  // with orientation 6, it stands 20 x 40, its left half (red) on top.
  const auto turned = Loaded(loader, base + "\\turned.jpg");
  Check(turned != nullptr && turned->PixelsWide() == 20 && turned->PixelsHigh() == 40 &&
            turned->BitmapWide() == 20 && turned->BitmapHigh() == 40,
        "a JPEG with Exif orientation 6 stands 20 x 40");
  if (turned != nullptr) {
    BITMAP bitmap{};
    GetObjectW(turned->Bitmap(), sizeof bitmap, &bitmap);
    const auto* pixels = static_cast<const std::uint32_t*>(bitmap.bmBits);
    const auto red = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60; };
    Check(pixels != nullptr && red(pixels[5 * 20 + 10]) && !red(pixels[35 * 20 + 10]),
          "the turned JPEG has its red half on top");
  }

  const struct {
    const char* name;
    int number;
  } failing[] = {
      {"\\missing.png", 53},  {"\\no folder\\a.png", 76}, {"\\folder.png", 75},
      {"\\empty.png", 481},   {"\\text.jpg", 481},        {"\\bomb.bmp", 481},
      {"\\bad|name.png", 52}, {"\\over.bmp", 481},        {"\\photo.heic", 481},
      {"\\photo.avif", 481},  {"\\photo.jxl", 481},       {"\\photo.cr3", 481},
  };
  for (const auto& c : failing) {
    const int number = FailureOf([&] { loader.LoadPicture(base + c.name); });
    Check(number == c.number, std::string("failure of ") + c.name + ": " + std::to_string(number));
  }
}

// A file that another program holds open for writing and deleting (an editor, a sync
// client) opens all the same, as Notepad opens it: the index file and a picture.
void CheckHeldFiles(const std::wstring& folder) {
  const std::wstring path = folder + L"\\held.bmp";
  Write(path, Bmp(40, 30));
  const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(held != INVALID_HANDLE_VALUE, "another program holds held.bmp");
  WicPictureLoader loader(ScreenOfPixels(PixelSize{800, 600}));
  Check(FailureOf([&] { loader.LoadPicture(FromWide(path)); }) == 0,
        "a picture held open by another program loads");
  Check(FailureOf([&] { OpenRegularFile(FromWide(path)); }) == 0,
        "a file held open by another program opens for reading");
  CloseHandle(held);
}

// The thread's execution state, read back as the call that sets it hands back the old
// one; setting the same flags again leaves it as it was.
EXECUTION_STATE ExecutionState() {
  const EXECUTION_STATE state = SetThreadExecutionState(ES_CONTINUOUS);
  SetThreadExecutionState(state);
  return state;
}

// While the show is up, Windows keeps the display on; afterwards it may sleep again.
void CheckScreenAwake() {
  auto awake = KeepScreenAwake();
  Check((ExecutionState() & (ES_CONTINUOUS | ES_DISPLAY_REQUIRED)) ==
            (ES_CONTINUOUS | ES_DISPLAY_REQUIRED),
        "the display is required while the show runs");
  awake.reset();
  Check((ExecutionState() & ES_DISPLAY_REQUIRED) == 0, "the display is released at the end");
}

// The identity of a file as its handle and its path tell it, and whether it changes when
// the file is written again.
void CheckFileIdentity(const std::wstring& folder) {
  const std::wstring path = folder + L"\\identity.bmp";
  Write(path, Bmp(40, 30));
  std::optional<FileIdentity> byHandle;
  {
    const ReadOnlyFile file(path);
    byHandle = FileIdentityOfHandle(reinterpret_cast<std::intptr_t>(file.Handle()));
  }
  const std::optional<FileIdentity> byPath = FileIdentityOfPath(FromWide(path));
  Check(byHandle.has_value() && byHandle == byPath, "a file's identity by handle and by path");
  Check(byPath && byPath->size == Bmp(40, 30).size(), "a file's size in its identity");
  Sleep(20);
  Write(path, Bmp(40, 31));
  Check(FileIdentityOfPath(FromWide(path)) != byPath, "the identity of a file written again");
  DeleteFileW(path.c_str());
  Check(!FileIdentityOfPath(FromWide(path)).has_value(), "no identity where no file is");
}

// Pictures prepared ahead on threads of their own, each with its WIC factory: the one
// expected next is kept, and given only while its file is the one that was read.
void CheckPreparedPictures(const std::wstring& folder) {
  WicPictureLoader loader(ScreenOfPixels(PixelSize{800, 600}));
  const std::string base = FromWide(folder);
  Write(folder + L"\\p1.bmp", Bmp(400, 300));
  Write(folder + L"\\p2.bmp", Bmp(300, 200));
  Write(folder + L"\\p3.bmp", Bmp(200, 100));
  PreparedPictures prepared(loader, 2);
  const auto first = prepared.LoadPicture(base + "\\p1.bmp");
  Check(first && first->PixelsWide() == 400, "the first picture, loaded at once");

  prepared.ExpectPictures({base + "\\p2.bmp"});
  Check(prepared.WaitUntilSettled(std::chrono::seconds(60)) && prepared.KeptCount() == 1,
        "the next picture prepared");
  const auto second = prepared.LoadPicture(base + "\\p2.bmp");
  Check(second && second->PixelsWide() == 300, "the prepared picture given");

  prepared.ExpectPictures({base + "\\p3.bmp"});
  Check(prepared.WaitUntilSettled(std::chrono::seconds(60)), "the third picture prepared");
  Write(folder + L"\\p3.new", Bmp(120, 90));
  MoveFileExW((folder + L"\\p3.new").c_str(), (folder + L"\\p3.bmp").c_str(),
              MOVEFILE_REPLACE_EXISTING);
  const auto third = prepared.LoadPicture(base + "\\p3.bmp");
  Check(third && third->PixelsWide() == 120, "a picture replaced after it was prepared, read anew");

  prepared.ExpectPictures({base + "\\p2.bmp"});
  DeleteFileW((folder + L"\\p2.bmp").c_str());
  Check(FailureOf([&] { prepared.LoadPicture(base + "\\p2.bmp"); }) == 53,
        "a kept picture whose file is gone: File not found");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::puts("usage: win32_platform_checks <scratch folder>");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CheckArguments();
  CheckFolders();
  CheckDrawnSizes();
  CheckTwipsPerPixel();
  CheckOrientations();
  CheckWicWorkingMemory();
  CheckLoader(argv[1]);
  CheckHeldFiles(argv[1]);
  CheckScreenAwake();
  CheckFileIdentity(argv[1]);
  CheckPreparedPictures(argv[1]);
  std::printf("%s: %d failed\n", failures == 0 ? "ok" : "FAIL", failures);
  return failures == 0 ? 0 : 1;
}
