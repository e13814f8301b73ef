// Writes the program's icon images into the folder given as the only argument:
// hicolor/<side>x<side>/apps/vistrama.png at every side that the program draws, for the
// installed icon theme, and vistrama.ico for the Windows executable's icon resource.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "artwork/program_icon.h"
#include "ico_file.h"

namespace {

// What Windows asks an icon for: the shell's small and large icons at 100 % to 250 %
// scaling (16, 20, 24, 32, 40, 48, 64 pixels) and the largest views (256); a side it
// lacks is scaled from another and comes out blurred.
constexpr int kWindowsIconSides[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (file) return true;
  std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_icons <output folder>\n", stderr);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  for (const int side : vistrama::kProgramIconSides) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    if (!Write(folder / "hicolor" / size / "apps" / "vistrama.png",
               vistrama::ProgramIconPng(side))) {
      return 1;
    }
  }
  std::vector<vistrama::tools::IcoImage> images;
  for (const int side : kWindowsIconSides) images.push_back({side, vistrama::ProgramIconPng(side)});
  return Write(folder / "vistrama.ico", vistrama::tools::IcoFile(images)) ? 0 : 1;
}
