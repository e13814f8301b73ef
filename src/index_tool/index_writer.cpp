#include "index_tool/index_writer.h"

#include <filesystem>

#include "index_tool/index_fields.h"
#include "index_tool/name_checks.h"
#include "platform/host_paths.h"

namespace vistrama::index_tool {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLineEnd = "\r\n";

std::string Truth(bool value) {
  return value ? "True" : "False";
}

constexpr std::string_view kNoFieldHolds =
    " holds a double quote and also a comma, a line end, a blank at either end or a double"
    " quote at its start, which no index file field can hold";

// The field, or an IndexToolError that names `source`.
std::string Field(std::string_view value, const std::string& source, const char* what) {
  std::optional<std::string> text = FieldText(value);
  if (!text) {
    throw IndexToolError(Printable(source) + ": the " + what + std::string(kNoFieldHolds));
  }
  return *text;
}

std::string Encoded(const FieldEncoder& encode, std::string_view text, const std::string& source) {
  try {
    return encode(text);
  } catch (const IndexToolError& error) {
    throw IndexToolError(Printable(source) + ": " + error.what());
  }
}

// The picture's record; nothing, with a warning, for a name that no field can hold. Such a
// picture is one file among many, so the show goes on without it, whereas a name that is
// not UTF-8 or holds a backslash or control character stops the run as before.
std::optional<std::string> PictureLine(const FolderPicture& picture, const FieldEncoder& encode,
                                       const std::function<void(const std::string&)>& warn) {
  if (const std::optional<std::string> problem = UnwritableName(picture.name)) {
    throw IndexToolError(Printable(picture.hostPath) + ": " + *problem);
  }
  const std::optional<std::string> name = FieldText(picture.name);
  if (!name) {
    warn(Printable(picture.hostPath) + ": left out, the name" + std::string(kNoFieldHolds));
    return std::nullopt;
  }
  std::optional<std::string> caption = FieldText(picture.caption);
  if (!caption) {
    caption = FieldText(WithTypographicQuotes(picture.caption));
    warn(Printable(picture.hostPath) +
         ": the caption's double quotes are written as \u201C \u201D");
  }
  return Encoded(encode, *name + "," + *caption, picture.hostPath) + std::string(kLineEnd);
}

}  // namespace

std::string DirectoryRecord(const std::string& folder, const std::string& drivePrefix) {
  std::string base = ToHostPath(drivePrefix.empty() ? "C:\\" : drivePrefix + "\\");
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const fs::path target = fs::absolute(folder).lexically_normal();
  const fs::path relative = target.lexically_relative(fs::path(base));
  if (relative.empty() || *relative.begin() == "..") {
    throw IndexToolError(Printable(folder) + ": the folder lies outside " + Printable(base) +
                         ", which the drive prefix stands for");
  }
  std::string record = "\\";
  for (const fs::path& part : relative) {
    if (part == "." || part.empty()) continue;
    if (const std::optional<std::string> problem = UnwritableName(part.string())) {
      throw IndexToolError(Printable(folder) + ": the folder " + Printable(part.string()) + ": " +
                           *problem);
    }
    if (record.size() > 1) record += '\\';
    record += part.string();
  }
  return record;
}

std::string IndexText(const IndexSettings& settings, const std::vector<IndexFolder>& folders,
                      const FieldEncoder& encode,
                      const std::function<void(const std::string&)>& warn) {
  const std::string prefix = Field(settings.drivePrefix, "--prefix", "drive prefix");
  std::string text = Truth(settings.autoShow) + "," + settings.interval + "," +
                     Truth(settings.loop) + "," + settings.loopCount + "," +
                     Encoded(encode, prefix, "--prefix") + std::string(kLineEnd);
  for (const IndexFolder& folder : folders) {
    // A folder was named on the command line and carries all its pictures: leaving it out
    // would drop a part of the show that was asked for, so it stops the run instead.
    const std::string record = Field(folder.record, folder.hostFolder, "folder path");
    text += Encoded(encode, record, folder.hostFolder) + "," + std::string(kLineEnd);
    for (const FolderPicture& picture : folder.pictures) {
      if (const std::optional<std::string> line = PictureLine(picture, encode, warn)) text += *line;
    }
  }
  return text;
}

}  // namespace vistrama::index_tool
