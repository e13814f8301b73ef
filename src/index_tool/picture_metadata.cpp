#include "index_tool/picture_metadata.h"

#include <exiv2/exiv2.hpp>
#include <string_view>

#include "index_tool/heif_exif.h"
#include "runtime/utf8_validator.h"

namespace vistrama::index_tool {
namespace {

// Cameras pad text fields with blanks and NULs.
std::optional<std::string> Meaningful(std::string_view text) {
  const std::size_t first = text.find_first_not_of(std::string_view(" \t\r\n\0", 5));
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(std::string_view(" \t\r\n\0", 5));
  const std::string_view trimmed = text.substr(first, last - first + 1);
  Utf8Validator validator;
  if (!validator.Feed(trimmed) || !validator.Complete()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> ExifText(const Exiv2::ExifData& exif, const char* key) {
  const auto found = exif.findKey(Exiv2::ExifKey(key));
  return found == exif.end() ? std::nullopt : Meaningful(found->toString());
}

std::optional<std::string> IptcText(const Exiv2::IptcData& iptc, const char* key) {
  const auto found = iptc.findKey(Exiv2::IptcKey(key));
  return found == iptc.end() ? std::nullopt : Meaningful(found->toString());
}

// "YYYY:MM:DD HH:MM:SS"; cameras without a clock write zeros.
std::optional<std::string> TakenAt(const Exiv2::ExifData& exif) {
  std::optional<std::string> text = ExifText(exif, "Exif.Photo.DateTimeOriginal");
  if (!text || text->size() != 19 || text->starts_with("0000")) return std::nullopt;
  for (std::size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    const bool digit = c >= '0' && c <= '9';
    if (i == 4 || i == 7 || i == 13 || i == 16 ? c != ':' : i == 10 ? c != ' ' : !digit) {
      return std::nullopt;
    }
  }
  return text;
}

// An XMP language alternative gives its default language, else its first language.
std::optional<std::string> XmpText(const Exiv2::XmpData& xmp, const char* key) {
  const auto found = xmp.findKey(Exiv2::XmpKey(key));
  if (found == xmp.end()) return std::nullopt;
  const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&found->value());
  if (alternatives == nullptr) return Meaningful(found->toString());
  const auto byDefault = alternatives->value_.find("x-default");
  if (byDefault != alternatives->value_.end()) return Meaningful(byDefault->second);
  if (alternatives->value_.empty()) return std::nullopt;
  return Meaningful(alternatives->value_.begin()->second);
}

std::optional<std::string> CaptionOf(const Exiv2::Image& image) {
  if (auto text = ExifText(image.exifData(), "Exif.Image.ImageDescription")) return text;
  if (auto text = XmpText(image.xmpData(), "Xmp.dc.title")) return text;
  if (auto text = XmpText(image.xmpData(), "Xmp.dc.description")) return text;
  return IptcText(image.iptcData(), "Iptc.Application2.Caption");
}

}  // namespace

PictureMetadata ReadPictureMetadata(const std::string& path) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  // HEIF, AVIF and CR3 keep their Exif in boxes that Exiv2 reads only when asked to.
  Exiv2::enableBMFF(true);
  try {
    const auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    const std::string type = image->mimeType();
    if (image->exifData().empty() && (type == "image/heic" || type == "image/heif")) {
      image->setExifData(HeifExif(path));
    }
    return {TakenAt(image->exifData()), CaptionOf(*image)};
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace vistrama::index_tool
