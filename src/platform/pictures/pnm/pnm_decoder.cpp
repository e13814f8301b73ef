#include "platform/pictures/pnm/pnm_decoder.h"

#include <QImage>
#include <QSize>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/picture_rows.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
// The header with its comments, up to the first byte of the pixels.
constexpr qint64 kMostHeaderBytes = qint64{64} << 10;
// The digits of one number, in the header or among a plain file's pixels: any side or
// sample fits, with a few leading zeros even, and no number goes on without end.
constexpr int kMostDigits = 9;
constexpr int kMostMaxval = 65535;
constexpr int kMostDepth = 4;
// Nothing stops skipping blanks and comments among a plain file's pixels but the file's
// end: each byte skipped is one read.
constexpr qint64 kNoBound = INT64_MAX;

void Require(bool sound) {
  if (!sound) Raise(FailureNumber::InvalidPicture);
}

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// The file's bytes from its start, read in pieces, with the count of those taken.
class ByteStream {
 public:
  explicit ByteStream(QIODevice& file) : file_(file), piece_(kPieceBytes) {}

  // The next byte, or -1 at the end of the file.
  int Peek() {
    if (at_ == size_ && !Fill()) return -1;
    return piece_[at_];
  }

  int Next() {
    const int c = Peek();
    if (c >= 0) {
      ++at_;
      ++taken_;
    }
    return c;
  }

  // Exactly `count` bytes: a file that ends before is cut short.
  void Read(std::uint8_t* into, std::size_t count) {
    while (count > 0) {
      Require(at_ < size_ || Fill());
      const std::size_t some = std::min(count, size_ - at_);
      std::memcpy(into, piece_.data() + at_, some);
      at_ += some;
      taken_ += static_cast<qint64>(some);
      into += some;
      count -= some;
    }
  }

  qint64 Taken() const { return taken_; }

 private:
  bool Fill() {
    const qint64 got = file_.read(reinterpret_cast<char*>(piece_.data()), kPieceBytes);
    at_ = 0;
    size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return size_ > 0;
  }

  QIODevice& file_;
  std::vector<std::uint8_t> piece_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  qint64 taken_ = 0;
};

// How the pixels are written. PBM's bits come out as grey samples with maxval 1, 1 for
// white (the file's 0).
enum class Encoding {
  PlainBits,     // P1: "0" and "1", blanks between them optional
  PackedBits,    // P4: eight pixels a byte, most significant bit first, rows to a byte
  PlainNumbers,  // P2, P3: decimal numbers
  Binary,        // P5, P6, P7: one byte a sample, or two (most significant first) above 255
};

struct PnmLayout {
  Encoding encoding = Encoding::Binary;
  QSize size;
  // Samples a pixel: 1 grey, 2 grey and alpha, 3 red, green and blue, 4 these and alpha.
  int depth = 1;
  int maxval = 1;
};

// The rest of a comment after its "#", up to the end of its line (not taken), not past
// `until` bytes from the file's start.
void SkipComment(ByteStream& stream, qint64 until) {
  for (int c = stream.Peek(); c >= 0 && c != '\n' && c != '\r'; c = stream.Peek()) {
    stream.Next();
    Require(stream.Taken() <= until);
  }
}

// Skips blanks and comments, not past `until` bytes from the file's start. Whether there
// were any.
bool SkipBlanks(ByteStream& stream, qint64 until) {
  bool skipped = false;
  for (;;) {
    Require(stream.Taken() <= until);
    const int c = stream.Peek();
    if (c == '#') {
      stream.Next();
      SkipComment(stream, until);
    } else if (IsBlank(c)) {
      stream.Next();
    } else {
      return skipped;
    }
    skipped = true;
  }
}

// A decimal number no greater than `most`.
int ReadNumber(ByteStream& stream, int most) {
  Require(IsDigit(stream.Peek()));
  qint64 value = 0;
  for (int digits = 0; IsDigit(stream.Peek()); ++digits) {
    Require(digits < kMostDigits);
    value = value * 10 + (stream.Next() - '0');
  }
  Require(value <= most);
  return static_cast<int>(value);
}

// A header value of P1 to P6, after the blanks and comments that must come before it.
int ReadHeaderNumber(ByteStream& stream, int most) {
  Require(SkipBlanks(stream, kMostHeaderBytes));
  return ReadNumber(stream, most);
}

int ParseNumber(std::string_view text, int most) {
  Require(!text.empty() && text.size() <= static_cast<std::size_t>(kMostDigits));
  qint64 value = 0;
  for (const char c : text) {
    Require(IsDigit(c));
    value = value * 10 + (c - '0');
  }
  Require(value <= most);
  return static_cast<int>(value);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of a PAM header, without its newline.
std::string ReadHeaderLine(ByteStream& stream) {
  std::string line;
  for (;;) {
    Require(stream.Taken() < kMostHeaderBytes);
    const int c = stream.Next();
    Require(c >= 0);
    if (c == '\n') return line;
    line.push_back(static_cast<char>(c));
  }
}

void RequirePlausibleSize(QSize size) {
  Require(size.width() > 0 && size.height() > 0 &&
          qint64{size.width()} * size.height() <= kMostPicturePixels);
}

// The tuple types that PAM defines, with the depth that each has.
struct TupleType {
  std::string_view name;
  int depth;
};

constexpr std::array kTupleTypes{
    TupleType{"BLACKANDWHITE"sv, 1},
    TupleType{"GRAYSCALE"sv, 1},
    TupleType{"RGB"sv, 3},
    TupleType{"BLACKANDWHITE_ALPHA"sv, 2},
    TupleType{"GRAYSCALE_ALPHA"sv, 2},
    TupleType{"RGB_ALPHA"sv, 4},
};

// The header lines of a PAM after its "P7", up to ENDHDR's. Any other tuple type is read
// by its depth alone.
PnmLayout ReadPamHeader(ByteStream& stream) {
  Require(Trimmed(ReadHeaderLine(stream)).empty());
  std::optional<int> wide;
  std::optional<int> high;
  std::optional<int> depth;
  std::optional<int> maxval;
  std::string tupleType;
  for (;;) {
    const std::string line = ReadHeaderLine(stream);
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    const std::string_view keyword =
        text.substr(0, std::min(text.find_first_of(" \t\v\f\r"sv), text.size()));
    const std::string_view value = Trimmed(text.substr(keyword.size()));
    if (keyword == "ENDHDR"sv) {
      Require(value.empty());
      break;
    }
    if (keyword == "WIDTH"sv) {
      wide = ParseNumber(value, kMostPictureSide);
    } else if (keyword == "HEIGHT"sv) {
      high = ParseNumber(value, kMostPictureSide);
    } else if (keyword == "DEPTH"sv) {
      depth = ParseNumber(value, kMostDepth);
    } else if (keyword == "MAXVAL"sv) {
      maxval = ParseNumber(value, kMostMaxval);
    } else if (keyword == "TUPLTYPE"sv) {
      // Netpbm joins the values of several TUPLTYPE lines with a blank.
      if (!tupleType.empty() && !value.empty()) tupleType += ' ';
      tupleType += value;
    } else {
      // As netpbm: an unknown line, also the pixels of a header without ENDHDR.
      Require(false);
    }
  }
  Require(wide && high && depth && maxval && *depth >= 1 && *maxval >= 1);
  for (const TupleType& known : kTupleTypes) {
    if (tupleType == known.name) Require(*depth == known.depth);
  }
  PnmLayout layout;
  layout.size = QSize(*wide, *high);
  layout.depth = *depth;
  layout.maxval = *maxval;
  return layout;
}

// The header, from the file's first byte to the first of its pixels.
PnmLayout ReadPnmHeader(ByteStream& stream) {
  Require(stream.Next() == 'P');
  const int kind = stream.Next() - '0';
  Require(kind >= 1 && kind <= 7);
  PnmLayout layout;
  if (kind == 7) {
    layout = ReadPamHeader(stream);
  } else {
    static constexpr std::array kEncodings{Encoding::PlainBits,    Encoding::PlainNumbers,
                                           Encoding::PlainNumbers, Encoding::PackedBits,
                                           Encoding::Binary,       Encoding::Binary};
    static constexpr std::array kDepths{1, 1, 3, 1, 1, 3};
    const auto index = static_cast<std::size_t>(kind - 1);
    layout.encoding = kEncodings[index];
    layout.depth = kDepths[index];
    const int wide = ReadHeaderNumber(stream, kMostPictureSide);
    const int high = ReadHeaderNumber(stream, kMostPictureSide);
    layout.size = QSize(wide, high);
    if (kind != 1 && kind != 4) layout.maxval = ReadHeaderNumber(stream, kMostMaxval);
    Require(layout.maxval >= 1);
    // One blank ends the header, or a comment with the end of its line.
    int end = stream.Next();
    if (end == '#') {
      SkipComment(stream, kMostHeaderBytes);
      end = stream.Next();
    }
    Require(IsBlank(end));
    Require(stream.Taken() <= kMostHeaderBytes);
  }
  RequirePlausibleSize(layout.size);
  return layout;
}

// The fewest bytes the pixels can take: a file that has fewer is cut short, whatever
// its header claims.
qint64 LeastPixelBytes(const PnmLayout& layout) {
  const qint64 wide = layout.size.width();
  const qint64 high = layout.size.height();
  switch (layout.encoding) {
    case Encoding::PlainBits:
      return wide * high;
    case Encoding::PackedBits:
      return (wide + 7) / 8 * high;
    case Encoding::PlainNumbers:
      return 2 * wide * high * layout.depth - 1;
    case Encoding::Binary:
      break;
  }
  return wide * high * layout.depth * (layout.maxval > 255 ? 2 : 1);
}

// One row's samples after another, each checked against maxval.
class SampleRows {
 public:
  SampleRows(ByteStream& stream, const PnmLayout& layout)
      : stream_(stream),
        layout_(layout),
        count_(static_cast<std::size_t>(layout.size.width()) *
               static_cast<std::size_t>(layout.depth)),
        bytes_(layout.encoding == Encoding::PackedBits ? (count_ + 7) / 8
               : layout.encoding == Encoding::Binary   ? count_ * (layout.maxval > 255 ? 2 : 1)
                                                       : 0) {}

  // The next row: width x depth samples.
  void Read(std::uint16_t* samples) {
    switch (layout_.encoding) {
      case Encoding::PlainBits:
        for (std::size_t i = 0; i < count_; ++i) {
          SkipBlanks(stream_, kNoBound);
          const int c = stream_.Next();
          Require(c == '0' || c == '1');
          samples[i] = c == '0' ? 1 : 0;
        }
        return;
      case Encoding::PlainNumbers:
        for (std::size_t i = 0; i < count_; ++i) {
          SkipBlanks(stream_, kNoBound);
          samples[i] = static_cast<std::uint16_t>(ReadNumber(stream_, layout_.maxval));
        }
        return;
      case Encoding::PackedBits:
        stream_.Read(bytes_.data(), bytes_.size());
        for (std::size_t i = 0; i < count_; ++i) {
          samples[i] = ((bytes_[i / 8] >> (7 - i % 8)) & 1) == 0 ? 1 : 0;
        }
        return;
      case Encoding::Binary:
        stream_.Read(bytes_.data(), bytes_.size());
        if (layout_.maxval > 255) {
          unsigned over = 0;
          for (std::size_t i = 0; i < count_; ++i) {
            samples[i] = static_cast<std::uint16_t>(bytes_[2 * i] << 8 | bytes_[2 * i + 1]);
            over |= samples[i] > layout_.maxval ? 1u : 0u;
          }
          Require(over == 0);
        } else {
          std::uint8_t most = 0;
          for (std::size_t i = 0; i < count_; ++i) {
            samples[i] = bytes_[i];
            most = std::max(most, bytes_[i]);
          }
          Require(most <= layout_.maxval);
        }
        return;
    }
  }

 private:
  ByteStream& stream_;
  const PnmLayout& layout_;
  std::size_t count_;
  std::vector<std::uint8_t> bytes_;
};

// Samples to 8-bit BGRX: value * 255 / maxval rounded, alpha composed over black.
class SampleColours {
 public:
  explicit SampleColours(const PnmLayout& layout)
      : layout_(layout),
        eight_(static_cast<std::size_t>(layout.maxval) + 1),
        square_(std::uint64_t{static_cast<unsigned>(layout.maxval)} *
                static_cast<unsigned>(layout.maxval)) {
    const unsigned most = static_cast<unsigned>(layout.maxval);
    for (unsigned value = 0; value <= most; ++value) {
      eight_[value] = static_cast<std::uint8_t>((value * 255 + most / 2) / most);
    }
  }

  void ToBgrx(const std::uint16_t* samples, std::uint8_t* out) const {
    const int wide = layout_.size.width();
    for (int x = 0; x < wide; ++x, out += 4, samples += layout_.depth) {
      switch (layout_.depth) {
        case 1:
          out[0] = out[1] = out[2] = eight_[samples[0]];
          break;
        case 2:
          out[0] = out[1] = out[2] = OverBlack(samples[0], samples[1]);
          break;
        case 3:
          out[0] = eight_[samples[2]];
          out[1] = eight_[samples[1]];
          out[2] = eight_[samples[0]];
          break;
        default:
          out[0] = OverBlack(samples[2], samples[3]);
          out[1] = OverBlack(samples[1], samples[3]);
          out[2] = OverBlack(samples[0], samples[3]);
          break;
      }
      out[3] = 0xFF;
    }
  }

 private:
  // colour * alpha / maxval², in 0..255 rounded: for 8 bits, (colour * alpha + 127) / 255
  // as the other decoders compose.
  std::uint8_t OverBlack(std::uint16_t colour, std::uint16_t alpha) const {
    if (alpha == layout_.maxval) return eight_[colour];
    return static_cast<std::uint8_t>((std::uint64_t{colour} * alpha * 255 + square_ / 2) / square_);
  }

  const PnmLayout& layout_;
  std::vector<std::uint8_t> eight_;
  std::uint64_t square_;
};

// The pixels after the header, a row at a time into `rows`.
void ReadPnmPixels(ByteStream& stream, const PnmLayout& layout, PictureRows& rows) {
  SampleRows sampleRows(stream, layout);
  const SampleColours colours(layout);
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(layout.size.width()) *
                                     static_cast<std::size_t>(layout.depth));
  for (int y = 0; y < layout.size.height(); ++y) {
    sampleRows.Read(samples.data());
    std::uint8_t* row = rows.Row(y);
    colours.ToBgrx(samples.data(), row);
    rows.Done(row);
  }
}

}  // namespace

std::optional<DecodedPicture> DecodePnm(QIODevice& file, const DecodeRequest& request) {
  Require(file.seek(0));
  ByteStream stream(file);
  const PnmLayout layout = ReadPnmHeader(stream);
  Require(file.isSequential() || stream.Taken() + LeastPixelBytes(layout) <= file.size());
  QImage pixels = RecycledPicture(request.sizeFor(layout.size));
  PictureRows rows(layout.size, pixels);
  ReadPnmPixels(stream, layout, rows);
  return DecodedPicture{layout.size, std::move(pixels)};
}

}  // namespace vistrama
