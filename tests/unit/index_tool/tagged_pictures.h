#pragma once

#include <exiv2/exiv2.hpp>
#include <string>

#include "doubles/scratch_folder.h"

// Small real pictures with the metadata that captions and times come from.
namespace vistrama::index_tool {

// A 1 x 1 JPEG without metadata.
inline const std::string kTinyJpeg(
    "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB"
    "\x00\x43\x00\x03\x02\x02\x02\x02\x02\x03\x02\x02\x02\x03\x03\x03\x03\x04\x06\x04\x04\x04"
    "\x04\x04\x08\x06\x06\x05\x06\x09\x08\x0A\x0A\x09\x08\x09\x09\x0A\x0C\x0F\x0C\x0A\x0B\x0E"
    "\x0B\x09\x09\x0D\x11\x0D\x0E\x0F\x10\x10\x11\x10\x0A\x0C\x12\x13\x12\x10\x13\x0F\x10\x10"
    "\x10\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00\xFF\xC4\x00\x14\x00\x01\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x09\xFF\xC4\x00\x14\x10\x01\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x01\x00\x00"
    "\x3F\x00\x54\xDF\xFF\xD9",
    160);

// What a test picture's metadata holds; an empty text is left out.
struct Tags {
  std::string exifDescription{};
  std::string xmpTitle{};
  std::string xmpDescription{};
  std::string iptcCaption{};
  std::string takenAt{};
};

inline std::string WritePicture(const testing::ScratchFolder& scratch, const std::string& name,
                                const Tags& tags) {
  const std::string path = scratch.Write(name, kTinyJpeg);
  const auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  if (!tags.exifDescription.empty())
    image->exifData()["Exif.Image.ImageDescription"] = tags.exifDescription;
  if (!tags.takenAt.empty()) image->exifData()["Exif.Photo.DateTimeOriginal"] = tags.takenAt;
  if (!tags.xmpTitle.empty()) image->xmpData()["Xmp.dc.title"] = "lang=x-default " + tags.xmpTitle;
  if (!tags.xmpDescription.empty())
    image->xmpData()["Xmp.dc.description"] = "lang=x-default " + tags.xmpDescription;
  if (!tags.iptcCaption.empty()) image->iptcData()["Iptc.Application2.Caption"] = tags.iptcCaption;
  image->writeMetadata();
  return path;
}

}  // namespace vistrama::index_tool
