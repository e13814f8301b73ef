#pragma once

#include <functional>
#include <string>

#include "index_tool/index_options.h"

namespace vistrama::index_tool {

// The bytes of the index file that the options ask for: one directory record per
// folder, in order, each followed by its pictures. Raises IndexToolError (or
// std::runtime_error for a folder that cannot be read) naming the file at fault;
// reports files left out and captions written otherwise than they stand to `warn`.
// The captions come from `readMetadata`.
std::string MakeIndex(const IndexOptions& options, const Warning& warn,
                      const MetadataReader& readMetadata = &ReadPictureMetadata);

}  // namespace vistrama::index_tool
