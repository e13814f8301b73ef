#pragma once

#include <string>

namespace vistrama::index_tool {

enum class PictureContent { Picture, Empty, NotAPicture, Unreadable };

// Whether the file at `path` starts like a picture in one of the formats that the show
// reads; for an unreadable file `error` gets the cause.
PictureContent ContentOf(const std::string& path, std::string& error);

}  // namespace vistrama::index_tool
