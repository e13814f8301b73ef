#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ansi_decoder.h"
#include "platform/byte_source.h"
#include "platform/common/utf16_decoder.h"
#include "platform/sequential_input.h"

namespace vistrama {

// Reads comma-separated fields from a byte source in chunks, so that memory stays bounded
// by one chunk and the field being read, however large the file.
//
// A source that begins with a UTF-16 byte-order mark is read as UTF-16 of that order; one
// that is valid UTF-8 (a BOM allowed, and skipped) as UTF-8; any other in the ANSI code
// page. A first pass over the source decides. A comma or a line end
// (CR LF, LF or CR) ends a field. A field in double quotes keeps everything between its
// quotes, commas and line ends included, and loses whatever follows its closing quote up
// to the next delimiter. An unquoted field loses its leading and trailing blanks and
// tabs. Blank lines end no field, but a comma right before a line end or the end of the
// source ends an empty one. A Ctrl-Z byte ends the source.
class FieldReader final : public SequentialInput {
 public:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  // Reads the whole source once to choose its encoding.
  explicit FieldReader(std::unique_ptr<ByteSource> source);

  std::string ReadField() override;
  bool AtEndOfFile() override;

 private:
  // Where the next field starts: after a comma a field always follows, empty when a line
  // end or the end of the source comes first.
  enum class Place { LineStart, AfterComma };

  void ChooseEncoding();
  bool Available() { return position_ < end_ || Refill(); }
  bool Refill();
  void TakeChunk(std::size_t size);
  bool SkipToField();
  std::string_view PassRunToDelimiter();
  void Append(std::string& field, std::string_view run);
  void ReadUnquoted(std::string& field);
  void ReadQuoted(std::string& field);
  void SkipToDelimiter();
  void PassDelimiter();

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<AnsiDecoder> decoder_;  // only for a source in the ANSI code page
  std::unique_ptr<Utf16Decoder> utf16_;   // only for a UTF-16 source
  std::string raw_;                       // the current chunk before decoding
  std::string text_;                      // the current chunk as UTF-8
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::size_t bomLeft_ = 0;   // bytes of a BOM still to skip
  bool textKnown_ = false;    // whether the first pass measured the text: UTF-8 only
  std::size_t textSize_ = 0;  // the bytes before the end of the text, when known
  std::size_t taken_ = 0;     // the bytes taken into chunks so far
  bool sourceEnded_ = false;
  Place place_ = Place::LineStart;
};

}  // namespace vistrama
