#include "index_tool/make_index.h"

#include <vector>

#include "index_tool/field_encoders.h"
#include "runtime/utf8_validator.h"

namespace vistrama::index_tool {
namespace {

bool IsAscii(const std::string& bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The show reads a file that is valid UTF-8 as UTF-8, so Big5 bytes that happen to be
// valid UTF-8 would be read as other characters.
void CheckReadsAsBig5(const std::string& bytes) {
  Utf8Validator validator;
  if (!IsAscii(bytes) && validator.Feed(bytes) && validator.Complete()) {
    throw IndexToolError(
        "the Big5 text happens to be valid UTF-8 as a whole and would be read as UTF-8;"
        " write it without --big5");
  }
}

}  // namespace

std::string MakeIndex(const IndexOptions& options, const Warning& warn,
                      const MetadataReader& readMetadata) {
  const FolderScan scan{options.order, options.keepUnreadable, readMetadata};
  std::vector<IndexFolder> folders;
  for (const std::string& folder : options.folders) {
    folders.push_back({folder, DirectoryRecord(folder, options.settings.drivePrefix),
                       FolderPictures(folder, scan, warn)});
  }
  const FieldEncoder encode = options.big5 ? FieldEncoder(&AsBig5) : FieldEncoder(&AsUtf8);
  std::string bytes = IndexText(options.settings, folders, encode, warn);
  if (options.big5) CheckReadsAsBig5(bytes);
  return bytes;
}

}  // namespace vistrama::index_tool
