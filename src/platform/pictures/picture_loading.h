#pragma once

#include <QImage>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_identity.h"
#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// The size in device pixels at which a picture of `natural` (upright) size is drawn.
using DrawnSizeRule = std::function<QSize(QSize natural)>;

// A picture as the show draws it: its natural (upright) size, and its pixels, upright and
// already at the drawn size; what its decoder did (nothing for Qt's readers); and the
// identity of the file it was read from, as the open file told it before it was read.
struct LoadedPicture {
  QSize natural;
  QImage pixels;
  DecodeReport report = {};
  std::optional<FileIdentity> identity = {};
};

// Loads the picture in the file at `hostPath`, a regular file, by the format that its
// content names in the list of formats (never its name): through the show's own decoder
// of that format straight at the drawn size, else through Qt's reader of it at full size,
// then scaled once. Turned upright as the picture itself says, read once. Raises File
// not found, Path not found, Permission denied or Path/File access error for a file that
// cannot be opened, and Invalid picture for one that holds no picture that can be read,
// is cut short, or would need more memory than a picture may take.
LoadedPicture LoadPictureFile(const std::string& hostPath, const DrawnSizeRule& drawnSize,
                              const DecodeOptions& options = {});

}  // namespace vistrama
