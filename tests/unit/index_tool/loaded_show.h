#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "doubles/show_fixture.h"
#include "platform/common/file_text_files.h"
#include "platform/host_paths.h"
#include "show/index_loading.h"
#include "show/picture_path.h"

// An index file as the show loads it: its real field reader and code page, and the
// lookup of each picture's path.
namespace vistrama::index_tool {

struct LoadedPicture {
  std::string hostPath;
  std::string caption;
};

// The pictures of the index file at the host path `indexFile`, by number; nothing, with a
// test failure, when the show refuses the file.
inline std::vector<LoadedPicture> LoadShow(const std::string& indexFile) {
  testing::FakeProcess process;
  process.programFolder = "C:\\opt\\vistrama";
  process.argument = ToWindowsView(indexFile);
  testing::FakeDialogs dialogs;
  FileTextFiles files;
  testing::FakePictureLoader pictures;
  testing::FakeScreen screen;
  testing::AlreadyRegisteredApi api;
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, api}};
  try {
    LoadIndexFile(show);
  } catch (const testing::ProgramEnded&) {
    ADD_FAILURE() << "the show refused the index: " << dialogs.boxes.at(0).text;
    return {};
  }
  std::vector<LoadedPicture> loaded;
  for (std::int16_t n = 1; n <= show.State.PictureCount; ++n) {
    loaded.push_back({ToHostPath(PicturePath(show, n)), show.State.PictureTips(n)});
  }
  return loaded;
}

}  // namespace vistrama::index_tool
