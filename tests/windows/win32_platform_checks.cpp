// Checks of the Win32 platform's rules on their inputs, run under Wine: how the argument
// is cut from a command line, the program's folder, the drawn size of a picture, twips
// per pixel at each DPI, EXIF orientation, and what the WIC loader makes of real and
// broken files. Prints each failed check and exits non-zero when any failed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/gui/picture_geometry.h"
#include "platform/win32/gui/wic_picture_loader.h"
#include "platform/win32/gui/win32_screen.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_process.h"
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

void CheckDrawnSizes() {
  const PixelSize screen{800, 600};
  const struct {
    PixelSize natural;
    PixelSize drawn;
  } cases[] = {
      {{1600, 1200}, {800, 600}}, {{600, 1000}, {360, 600}}, {{400, 300}, {400, 300}},
      {{800, 600}, {800, 600}},   {{1000, 900}, {800, 720}}, {{700, 700}, {800, 800}},
      {{800, 601}, {800, 601}},   {{100000, 1}, {800, 1}},
  };
  for (const auto& c : cases) {
    Check(DrawnPictureSize(c.natural, screen) == c.drawn,
          "drawn size of " + std::to_string(c.natural.wide) + "x" + std::to_string(c.natural.high));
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

// A 24-bit BMP of the given size, all grey.
std::string Bmp(int wide, int high) {
  return BmpHeader(wide, high) + std::string(BmpPixelBytes(wide, high), '\x80');
}

void Write(const std::wstring& path, const std::string& bytes) {
  std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

int FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.Number();
  }
  return 0;
}

void CheckLoader(const std::wstring& folder) {
  WicPictureLoader loader(PixelSize{800, 600});
  const std::string base = FromWide(folder);
  Write(folder + L"\\small.bmp", Bmp(400, 300));
  Write(folder + L"\\wide.bmp", Bmp(1600, 1200));
  Write(folder + L"\\empty.png", "");
  Write(folder + L"\\text.jpg", "no picture in here");
  // A BMP header that claims 50000 x 50000 pixels and holds none of them.
  Write(folder + L"\\bomb.bmp", BmpHeader(50000, 50000));
  CreateDirectoryW((folder + L"\\folder.png").c_str(), nullptr);

  const auto small = loader.LoadPicture(base + "\\small.bmp");
  Check(small->PixelsWide() == 400 && small->PixelsHigh() == 300, "natural size of a BMP");
  const auto wide = loader.LoadPicture(base + "\\wide.bmp");
  Check(wide->PixelsWide() == 1600 && wide->PixelsHigh() == 1200,
        "natural size of a picture larger than the screen");

  const struct {
    const char* name;
    int number;
  } failing[] = {
      {"\\missing.png", 53},  {"\\no folder\\a.png", 76}, {"\\folder.png", 75},
      {"\\empty.png", 481},   {"\\text.jpg", 481},        {"\\bomb.bmp", 481},
      {"\\bad|name.png", 52},
  };
  for (const auto& c : failing) {
    const int number = FailureOf([&] { loader.LoadPicture(base + c.name); });
    Check(number == c.number, std::string("failure of ") + c.name + ": " + std::to_string(number));
  }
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
  CheckLoader(argv[1]);
  std::printf("%s: %d failed\n", failures == 0 ? "ok" : "FAIL", failures);
  return failures == 0 ? 0 : 1;
}
