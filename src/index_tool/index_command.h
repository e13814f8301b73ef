#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "index_tool/file_replacement.h"
#include "index_tool/folder_pictures.h"

namespace vistrama::index_tool {

// The command vistrama-index, run with `arguments` (without the program's name): the
// index file goes to `out` or the file that -o names, help to `out`, warnings and errors
// to `err`. Returns the exit status: 0 written, 1 refused or failed (nothing written), 2
// wrong options.
int RunIndexCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    const MetadataReader& readMetadata = &ReadPictureMetadata,
                    const FileCalls& calls = {});

}  // namespace vistrama::index_tool
