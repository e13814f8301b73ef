#pragma once

#include <string>
#include <vector>

namespace vistrama::tools {

// One image of an icon: its side in pixels (at most 256) and its PNG bytes.
struct IcoImage {
  int side;
  std::string png;
};

// A Windows .ico file holding the images as PNG entries, as Windows Vista and later
// read them, for the executable's icon resource.
std::string IcoFile(const std::vector<IcoImage>& images);

}  // namespace vistrama::tools
