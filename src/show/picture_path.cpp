#include "show/picture_path.h"

#include "runtime/text.h"

namespace vistrama {
namespace {

// The folder of picture `n`: the first directory whose last picture is at least `n`.
// Pictures of an index without any directory record lie in the folder that the drive
// prefix names, as if the index began with a directory record of a single backslash.
std::string PictureFolder(const ShowState& state, std::int32_t n) {
  std::int32_t d = 1;
  while (d <= state.DirCount && n > state.DirLastIndex(d)) ++d;
  if (d > state.DirCount) return state.DrivePrefix + "\\";
  return state.DirPaths(d);
}

}  // namespace

std::string PicturePath(Show& show, std::int16_t n) {
  if (n > show.State.PictureCount || n < 1) EndProgram(show);
  return CataloguePath(show.State, n);
}

std::string CataloguePath(const ShowState& state, std::int16_t n) {
  const std::string folder = PictureFolder(state, n);
  const std::string& name = state.PictureNames(n);
  if (LastChar(folder) == "\\") return folder + name;
  return folder + "\\" + name;
}

}  // namespace vistrama
