#include "platform/common/field_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "runtime/failure.h"
#include "runtime/utf8_validator.h"

namespace vistrama {
namespace {

constexpr char kEndOfFileMark = '\x1A';  // Ctrl-Z
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";

constexpr std::array<bool, 256> kEndsField = [] {
  std::array<bool, 256> table{};
  table[static_cast<unsigned char>(',')] = true;
  table[static_cast<unsigned char>('\r')] = true;
  table[static_cast<unsigned char>('\n')] = true;
  return table;
}();

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// How many of `size` bytes stand before an end-of-file mark.
std::size_t BeforeEndOfFileMark(const char* bytes, std::size_t size) {
  const void* mark = std::memchr(bytes, kEndOfFileMark, size);
  return mark == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(mark) - bytes);
}

bool IsUtf16Mark(std::string_view start) {
  return start.starts_with(kLittleEndianMark) || start.starts_with(kBigEndianMark);
}

}  // namespace

FieldReader::FieldReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
  ChooseEncoding();
}

std::string FieldReader::ReadField() {
  if (!SkipToField()) Raise(FailureNumber::InputPastEndOfFile);
  std::string field;
  if (Available() && text_[position_] == '"') {
    ++position_;
    ReadQuoted(field);
    SkipToDelimiter();
  } else {
    ReadUnquoted(field);
  }
  PassDelimiter();
  return field;
}

bool FieldReader::AtEndOfFile() {
  return !SkipToField();
}

void FieldReader::ChooseEncoding() {
  Utf8Validator validator;
  std::string start;  // the first bytes, where a BOM would stand
  text_.resize(kChunkSize);
  bool decided = false;  // whether the bytes read so far decide between UTF-8 and ANSI
  for (;;) {
    const std::size_t read = source_->Read(text_.data(), kChunkSize);
    if (read == 0) break;
    if (start.size() < kByteOrderMark.size()) {
      start.append(
          std::string_view(text_.data(), read).substr(0, kByteOrderMark.size() - start.size()));
    }
    // A UTF-16 file may hold 0x1A bytes in its characters: its Ctrl-Z is found once
    // decoded.
    if (IsUtf16Mark(start)) break;
    if (!decided) {
      const std::size_t kept = BeforeEndOfFileMark(text_.data(), read);
      textSize_ += kept;
      decided = !validator.Feed(std::string_view(text_.data(), kept)) || kept < read;
    }
    if (decided && start.size() >= kLittleEndianMark.size()) break;
  }
  // Neither mark is valid UTF-8 or text in the ANSI code page, so a file that begins
  // with one was saved as UTF-16 ("Unicode" to Windows Notepad).
  if (IsUtf16Mark(start)) {
    utf16_ = std::make_unique<Utf16Decoder>(start.starts_with(kBigEndianMark));
    bomLeft_ = kLittleEndianMark.size();
  } else if (!validator.Complete()) {
    decoder_ = std::make_unique<AnsiDecoder>();
  } else {
    textKnown_ = true;
    if (start == kByteOrderMark) bomLeft_ = kByteOrderMark.size();
  }
  source_->Rewind();
}

bool FieldReader::Refill() {
  position_ = 0;
  end_ = 0;
  while (position_ == end_ && !sourceEnded_) {
    std::string& chunk = decoder_ || utf16_ ? raw_ : text_;
    chunk.resize(kChunkSize);
    const std::size_t read = source_->Read(chunk.data(), kChunkSize);
    const std::size_t kept = utf16_ ? read : BeforeEndOfFileMark(chunk.data(), read);
    sourceEnded_ = read == 0 || kept < read;
    TakeChunk(kept);
  }
  return position_ < end_;
}

void FieldReader::TakeChunk(std::size_t size) {
  const std::size_t skipped = std::min(bomLeft_, size);
  bomLeft_ -= skipped;
  if (!decoder_ && !utf16_) {
    position_ = skipped;
    end_ = size;
    taken_ += size;
    return;
  }
  text_.clear();
  const std::string_view bytes(raw_.data() + skipped, size - skipped);
  if (utf16_) {
    utf16_->Decode(bytes, text_);
    if (sourceEnded_) utf16_->Finish(text_);
    const std::size_t mark = text_.find(kEndOfFileMark);
    if (mark != std::string::npos) {
      text_.resize(mark);
      sourceEnded_ = true;
    }
  } else {
    decoder_->Decode(bytes, text_);
    if (sourceEnded_) decoder_->Finish(text_);
  }
  position_ = 0;
  end_ = text_.size();
}

bool FieldReader::SkipToField() {
  const bool atLineStart = place_ == Place::LineStart;
  while (Available()) {
    const char c = text_[position_];
    if (!IsBlank(c) && !(atLineStart && (c == '\r' || c == '\n'))) return true;
    ++position_;
  }
  return !atLineStart;
}

std::string_view FieldReader::PassRunToDelimiter() {
  const char* begin = text_.data() + position_;
  const char* end = text_.data() + end_;
  const char* stop =
      std::find_if(begin, end, [](char c) { return kEndsField[static_cast<unsigned char>(c)]; });
  position_ += static_cast<std::size_t>(stop - begin);
  return std::string_view(begin, static_cast<std::size_t>(stop - begin));
}

// A field longer than a chunk grows by doubling, but never beyond the text that is
// left, when the first pass measured it: a line of 200 MB then takes 200 MB, not 256.
void FieldReader::Append(std::string& field, std::string_view run) {
  if (field.size() + run.size() > field.capacity()) {
    std::size_t grown = std::max(field.size() + run.size(), 2 * field.capacity());
    if (textKnown_) {
      const std::size_t unread = taken_ < textSize_ ? textSize_ - taken_ : 0;
      const std::size_t left = run.size() + (end_ - position_) + unread;
      grown = std::min(grown, field.size() + left);
    }
    // The library's reserve doubles whatever it is asked for; a string made at the size
    // keeps it.
    std::string larger;
    larger.reserve(grown);
    larger.append(field);
    field.swap(larger);
  }
  field.append(run);
}

void FieldReader::ReadUnquoted(std::string& field) {
  while (Available()) {
    Append(field, PassRunToDelimiter());
    if (position_ < end_) break;
  }
  const std::size_t last = field.find_last_not_of(" \t");
  field.erase(last == std::string::npos ? 0 : last + 1);
}

void FieldReader::ReadQuoted(std::string& field) {
  while (Available()) {
    const char* begin = text_.data() + position_;
    const std::size_t size = end_ - position_;
    const void* quote = std::memchr(begin, '"', size);
    const std::size_t length =
        quote == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(quote) - begin);
    position_ += length;
    Append(field, std::string_view(begin, length));
    if (quote != nullptr) {
      ++position_;
      return;
    }
  }
}

void FieldReader::SkipToDelimiter() {
  while (Available()) {
    PassRunToDelimiter();
    if (position_ < end_) break;
  }
}

void FieldReader::PassDelimiter() {
  if (!Available()) {
    place_ = Place::LineStart;
    return;
  }
  place_ = text_[position_] == ',' ? Place::AfterComma : Place::LineStart;
  ++position_;
}

}  // namespace vistrama
