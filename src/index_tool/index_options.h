#pragma once

#include <optional>
#include <string>
#include <vector>

#include "index_tool/folder_pictures.h"
#include "index_tool/index_writer.h"

namespace vistrama::index_tool {

// What the command line of vistrama-index asks for.
struct IndexOptions {
  IndexSettings settings;
  PictureOrder order = PictureOrder::TimeTaken;
  bool big5 = false;
  bool keepUnreadable = false;  // also list empty files and files that are no picture
  std::string output;           // empty: standard output
  std::vector<std::string> folders;
  bool help = false;
};

inline constexpr const char* kIndexUsage =
    "usage: vistrama-index [options] FOLDER...\n"
    "Writes a Vistrama index file (.vtm) that shows the pictures of each folder.\n"
    "\n"
    "  -o, --output FILE    write to FILE instead of standard output\n"
    "  --by-name            order pictures by file name, not by the time taken\n"
    "  --auto, --no-auto    start the show with the timer running or stopped (--auto)\n"
    "  --interval SECONDS   seconds between pictures, a fraction allowed (4)\n"
    "  --loop COUNT         start the show over COUNT times (1)\n"
    "  --no-loop            do not start the show over\n"
    "  --prefix TEXT        drive prefix: a drive such as D: or a folder (empty)\n"
    "  --big5               write Big5 for Traditional Chinese Windows, not UTF-8\n"
    "  --keep-unreadable    also list empty files and files that hold no picture\n"
    "  --help               print this help\n";

// The options of `arguments` (without the program's name); nothing and a message in
// `error` when they are wrong.
std::optional<IndexOptions> ParseIndexOptions(const std::vector<std::string>& arguments,
                                              std::string& error);

}  // namespace vistrama::index_tool
