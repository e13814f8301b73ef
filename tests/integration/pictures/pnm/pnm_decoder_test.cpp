#include "platform/pictures/pnm/pnm_decoder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryFile>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "integration/pictures/decoder_probe.h"
#include "platform/picture_limits.h"
#include "platform/pictures/pnm/pnm_signature.h"
#include "platform/pictures/row_scaler.h"

namespace vistrama {
namespace {

using testing::FailureNumberOf;
using testing::FileCase;
using testing::NumberOf;

// A netpbm picture for the test to write: its kind (the digit after "P"), size, samples a
// pixel (P7 only: the others have theirs), maxval (not for PBM), PAM tuple type, and
// how its header is written.
struct PnmLayout {
  int kind = 6;
  QSize size{37, 23};
  int depth = 0;
  int maxval = 255;
  std::string tupleType = {};
  // Comments wherever the header may have them (and, in a plain file, among the pixels).
  bool comments = false;
  // A P1's bits without blanks between them, as netpbm allows.
  bool packedPlainBits = false;
};

bool IsBitmap(const PnmLayout& layout) {
  return layout.kind == 1 || layout.kind == 4;
}

int DepthOf(const PnmLayout& layout) {
  if (layout.kind == 7) return layout.depth;
  return layout.kind == 3 || layout.kind == 6 ? 3 : 1;
}

int MaxvalOf(const PnmLayout& layout) {
  return IsBitmap(layout) ? 1 : layout.maxval;
}

// The picture's samples: scattered over the whole range, with the first column all 0
// and the second all maxval. For PBM, 1 is black.
int SampleAt(const PnmLayout& layout, int x, int y, int channel) {
  const int most = MaxvalOf(layout);
  if (x == 0) return 0;
  if (x == 1) return most;
  std::uint32_t mixed = static_cast<std::uint32_t>(x) * 73856093u ^
                        static_cast<std::uint32_t>(y) * 19349663u ^
                        static_cast<std::uint32_t>(channel + 1) * 83492791u;
  mixed ^= mixed >> 13;
  mixed *= 0x5BD1E995u;
  mixed ^= mixed >> 15;
  return static_cast<int>(mixed % (static_cast<std::uint32_t>(most) + 1));
}

QByteArray HeaderOf(const PnmLayout& layout) {
  const std::string wide = std::to_string(layout.size.width());
  const std::string high = std::to_string(layout.size.height());
  const std::string maxval = std::to_string(layout.maxval);
  std::string header = "P" + std::to_string(layout.kind) + "\n";
  if (layout.kind == 7) {
    if (layout.comments) header += "# a comment line\n\n  # and an indented one\n";
    header += "WIDTH " + wide + "\nHEIGHT " + high + "\nDEPTH " + std::to_string(layout.depth) +
              "\nMAXVAL " + maxval + "\n";
    if (!layout.tupleType.empty()) header += "TUPLTYPE " + layout.tupleType + "\n";
    header += "ENDHDR\n";
  } else if (layout.comments) {
    // The one blank after the last value ends the header: no comment after it.
    header += "# made by the test\n  " + wide + "#width\n#\n\t" + high;
    header += IsBitmap(layout) ? "\n" : " # height\n# maxval next\n" + maxval + "\n";
  } else {
    header += wide + " " + high + "\n";
    if (!IsBitmap(layout)) header += maxval + "\n";
  }
  return QByteArray::fromStdString(header);
}

QByteArray PnmFile(const PnmLayout& layout) {
  QByteArray file = HeaderOf(layout);
  const int wide = layout.size.width();
  const int depth = DepthOf(layout);
  for (int y = 0; y < layout.size.height(); ++y) {
    if (layout.kind == 4) {
      for (int x = 0; x < wide; x += 8) {
        int byte = 0;
        for (int bit = 0; bit < 8 && x + bit < wide; ++bit) {
          byte |= SampleAt(layout, x + bit, y, 0) << (7 - bit);
        }
        file.append(static_cast<char>(byte));
      }
      continue;
    }
    for (int x = 0; x < wide; ++x) {
      for (int c = 0; c < depth; ++c) {
        const int sample = SampleAt(layout, x, y, c);
        if (layout.kind <= 3) {
          file.append(QByteArray::number(sample));
          if (!layout.packedPlainBits) file.append(' ');
        } else if (MaxvalOf(layout) > 255) {
          file.append(static_cast<char>(sample >> 8));
          file.append(static_cast<char>(sample & 0xFF));
        } else {
          file.append(static_cast<char>(sample));
        }
      }
    }
    if (layout.kind <= 3) file.append(layout.comments && y % 2 == 0 ? "# row end\n" : "\n");
  }
  return file;
}

// value * 255 / maxval, rounded.
int Eight(int value, int maxval) {
  return static_cast<int>(std::lround(value * 255.0 / maxval));
}

int OverBlack(int colour, int alpha, int maxval) {
  return static_cast<int>(std::lround(double(colour) * alpha * 255.0 / (double(maxval) * maxval)));
}

// What the picture should look like, computed from its samples.
QImage Expected(const PnmLayout& layout) {
  QImage picture(layout.size, QImage::Format_RGB32);
  const int most = MaxvalOf(layout);
  const int depth = DepthOf(layout);
  for (int y = 0; y < layout.size.height(); ++y) {
    for (int x = 0; x < layout.size.width(); ++x) {
      auto sample = [&](int c) { return SampleAt(layout, x, y, c); };
      QRgb colour = 0;
      if (IsBitmap(layout)) {
        colour = sample(0) == 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
      } else if (depth == 1) {
        const int grey = Eight(sample(0), most);
        colour = qRgb(grey, grey, grey);
      } else if (depth == 2) {
        const int grey = OverBlack(sample(0), sample(1), most);
        colour = qRgb(grey, grey, grey);
      } else if (depth == 3) {
        colour = qRgb(Eight(sample(0), most), Eight(sample(1), most), Eight(sample(2), most));
      } else {
        colour = qRgb(OverBlack(sample(0), sample(3), most), OverBlack(sample(1), sample(3), most),
                      OverBlack(sample(2), sample(3), most));
      }
      picture.setPixel(x, y, colour);
    }
  }
  return picture;
}

// Every pixel alike, or where the first one differs.
void ExpectSamePixels(const QImage& actual, const QImage& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  const QImage left = actual.convertToFormat(QImage::Format_RGB32);
  const QImage right = expected.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      const QRgb a = left.pixel(x, y) | 0xFF000000u;
      const QRgb b = right.pixel(x, y) | 0xFF000000u;
      ASSERT_EQ(a, b) << "at " << x << "," << y << ": " << std::hex << a << " against " << b;
    }
  }
}

// Scaled down as the decoders scale: through the row scaler, a row at a time.
QImage ScaledDown(const QImage& source, QSize size) {
  QImage target(size, QImage::Format_RGB32);
  RowScaler scaler(source.size(), target);
  for (int y = 0; y < source.height(); ++y) scaler.AddRow(source.constScanLine(y));
  return target;
}

// One row of the table of kinds: a picture and whether Qt's own reader, which reads P1
// to P6 but truncates rather than rounds a maxval other than 255, is to read it alike.
struct KindCase {
  const char* name;
  PnmLayout layout;
  bool likeQt;
};

void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.name;
}

class PnmKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(PnmKindTest, DecodesEveryPixelAtTheStoredSize) {
  const PnmLayout& layout = GetParam().layout;
  const QByteArray file = PnmFile(layout);
  const auto picture = testing::DecodedFrom(DecodePnm, file, layout.size);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->stored, layout.size);
  EXPECT_EQ(picture->pixels.format(), QImage::Format_RGB32);
  EXPECT_EQ(picture->orientation, 1);
  {
    SCOPED_TRACE("against the samples");
    ExpectSamePixels(picture->pixels, Expected(layout));
  }
  if (GetParam().likeQt) {
    SCOPED_TRACE("against Qt's reader");
    QImage qt;
    ASSERT_TRUE(qt.loadFromData(file));
    ExpectSamePixels(picture->pixels, qt);
  }
}

PnmLayout Layout(int kind, QSize size, int maxval = 255) {
  PnmLayout layout;
  layout.kind = kind;
  layout.size = size;
  layout.maxval = maxval;
  return layout;
}

PnmLayout Pam(int depth, int maxval, std::string tupleType, QSize size = {29, 17}) {
  PnmLayout layout = Layout(7, size, maxval);
  layout.depth = depth;
  layout.tupleType = std::move(tupleType);
  return layout;
}

PnmLayout Commented(PnmLayout layout) {
  layout.comments = true;
  return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PnmKindTest,
    ::testing::Values(
        KindCase{"p1_plain_bitmap", Layout(1, {37, 23}), true},
        KindCase{"p1_bits_without_blanks",
                 [] {
                   PnmLayout layout = Layout(1, {19, 7});
                   layout.packedPlainBits = true;
                   return layout;
                 }(),
                 false},
        KindCase{"p4_raw_bitmap_odd_width", Layout(4, {37, 23}), true},
        KindCase{"p4_raw_bitmap_width_of_eight", Layout(4, {64, 9}), true},
        KindCase{"p2_plain_grey", Layout(2, {37, 23}), true},
        KindCase{"p5_raw_grey", Layout(5, {37, 23}), true},
        KindCase{"p3_plain_rgb", Layout(3, {37, 23}), true},
        KindCase{"p6_raw_rgb", Layout(6, {37, 23}), true},
        KindCase{"p1_comments", Commented(Layout(1, {37, 23})), true},
        KindCase{"p2_comments", Commented(Layout(2, {37, 23})), true},
        KindCase{"p4_comments", Commented(Layout(4, {37, 23})), true},
        KindCase{"p5_comments", Commented(Layout(5, {37, 23})), true},
        KindCase{"p6_comments", Commented(Layout(6, {37, 23})), true},
        KindCase{"p3_comments", Commented(Layout(3, {37, 23})), false},
        KindCase{"p2_maxval_1000", Layout(2, {31, 11}, 1000), false},
        KindCase{"p3_maxval_1000", Layout(3, {31, 11}, 1000), false},
        KindCase{"p5_maxval_1000_16bit", Layout(5, {31, 11}, 1000), false},
        KindCase{"p6_maxval_1000_16bit", Layout(6, {31, 11}, 1000), false},
        KindCase{"p5_16bit", Layout(5, {31, 11}, 65535), false},
        KindCase{"p6_16bit", Layout(6, {31, 11}, 65535), false},
        KindCase{"p5_maxval_1", Layout(5, {31, 11}, 1), false},
        KindCase{"p5_maxval_15", Layout(5, {31, 11}, 15), false},
        KindCase{"p6_maxval_100", Layout(6, {31, 11}, 100), false},
        KindCase{"p6_maxval_256_16bit", Layout(6, {31, 11}, 256), false},
        KindCase{"pam_blackandwhite", Pam(1, 1, "BLACKANDWHITE"), false},
        KindCase{"pam_grayscale", Pam(1, 255, "GRAYSCALE"), false},
        KindCase{"pam_grayscale_16bit", Pam(1, 65535, "GRAYSCALE"), false},
        KindCase{"pam_rgb", Pam(3, 255, "RGB"), false},
        KindCase{"pam_rgb_16bit", Pam(3, 65535, "RGB"), false},
        KindCase{"pam_rgb_maxval_1000", Pam(3, 1000, "RGB"), false},
        KindCase{"pam_blackandwhite_alpha", Pam(2, 1, "BLACKANDWHITE_ALPHA"), false},
        KindCase{"pam_grayscale_alpha", Pam(2, 255, "GRAYSCALE_ALPHA"), false},
        KindCase{"pam_grayscale_alpha_16bit", Pam(2, 65535, "GRAYSCALE_ALPHA"), false},
        KindCase{"pam_rgb_alpha", Pam(4, 255, "RGB_ALPHA"), false},
        KindCase{"pam_rgb_alpha_16bit", Pam(4, 65535, "RGB_ALPHA"), false},
        KindCase{"pam_rgb_alpha_maxval_999", Pam(4, 999, "RGB_ALPHA"), false},
        KindCase{"pam_without_tuple_type_depth_1", Pam(1, 255, ""), false},
        KindCase{"pam_unknown_tuple_type_depth_2", Pam(2, 255, "SOMETHING_ELSE"), false},
        KindCase{"pam_unknown_tuple_type_depth_3", Pam(3, 4095, "SCANNED"), false},
        KindCase{"pam_unknown_tuple_type_depth_4", Pam(4, 255, "WITH_OPACITY"), false},
        KindCase{"pam_comments", Commented(Pam(4, 255, "RGB_ALPHA")), false},
        KindCase{"one_pixel", Layout(6, {1, 1}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file decoded from its bytes at the stored size, and what it should look like.
struct BytesCase {
  const char* name;
  QByteArray file;
  std::vector<QRgb> pixels;
};

void PrintTo(const BytesCase& c, std::ostream* out) {
  *out << c.name;
}

class PnmBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(PnmBytesTest, DecodesAsWritten) {
  const auto picture = testing::DecodedFrom(DecodePnm, GetParam().file, {100, 100});
  ASSERT_TRUE(picture.has_value());
  const QImage& pixels = picture->pixels;
  ASSERT_EQ(qsizetype{pixels.width()} * pixels.height(),
            static_cast<qsizetype>(GetParam().pixels.size()));
  std::size_t i = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x, ++i) {
      EXPECT_EQ(pixels.pixel(x, y), GetParam().pixels[i]) << x << "," << y;
    }
  }
}

QByteArray Bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Files, PnmBytesTest,
    ::testing::Values(
        // The one blank after maxval ends the header: pixels that are blanks stay pixels.
        BytesCase{"pixels_that_look_like_blanks",
                  Bytes("P5\n3 1\n255\n\n \t"sv),
                  {0xFF0A0A0A, 0xFF202020, 0xFF090909}},
        BytesCase{"comment_ends_the_header",
                  Bytes("P5\n2 1\n255#end\n\x10#"sv),
                  {0xFF101010, 0xFF232323}},
        BytesCase{"comment_after_the_magic", Bytes("P2#x\n2 1 4 0 4"sv), {0xFF000000, 0xFFFFFFFF}},
        BytesCase{"rounded_not_truncated",
                  Bytes("P2 3 1 1000 2 500 998"sv),
                  {0xFF010101, 0xFF808080, 0xFFFEFEFE}},
        BytesCase{"plain_crlf_and_leading_zeros",
                  Bytes("P3\r\n1 1\r\n255\r\n0255 007 0\r\n"sv),
                  {0xFFFF0700}},
        BytesCase{"only_the_first_of_two_pictures",
                  Bytes("P6\n1 1\n255\n\x01\x02\x03P6\n2 1\n255\n\xFF\xFF\xFF\xFF\xFF\xFF"sv),
                  {0xFF010203}},
        BytesCase{"pam_blackandwhite_one_is_white",
                  Bytes("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n"
                        "ENDHDR\n\x00\x01"sv),
                  {0xFF000000, 0xFFFFFFFF}},
        BytesCase{"pam_rgb_alpha_over_black",
                  Bytes("P7\nWIDTH 3\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n"
                        "ENDHDR\n\xFF\x00\x00\xFF\xFF\x00\x00\x80\xFF\x00\x00\x00"sv),
                  {0xFFFF0000, 0xFF800000, 0xFF000000}},
        BytesCase{"pam_tuple_type_on_two_lines",
                  Bytes("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE SOME\n"
                        "TUPLTYPE THING\nENDHDR\n\x10\x20\x30\xFF"sv),
                  {0xFF102030}},
        BytesCase{
            "pam_blanks_in_header_lines",
            Bytes("P7\n  WIDTH\t1  \nHEIGHT 1\r\nDEPTH 3\nMAXVAL 255\nENDHDR\n\x10\x20\x30"sv),
            {0xFF102030}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures asked for smaller than stored: averaged down as they come, exactly as the row
// scaler averages the whole picture.
struct ScaledCase {
  const char* name;
  PnmLayout layout;
  QSize drawn;
};

void PrintTo(const ScaledCase& c, std::ostream* out) {
  *out << c.name;
}

class PnmScaledTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(PnmScaledTest, AveragesDownToTheDrawnSize) {
  const ScaledCase& c = GetParam();
  const auto picture = testing::DecodedFrom(DecodePnm, PnmFile(c.layout), c.drawn);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->stored, c.layout.size);
  EXPECT_EQ(picture->pixels.format(), QImage::Format_RGB32);
  ExpectSamePixels(picture->pixels, ScaledDown(Expected(c.layout), c.drawn));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PnmScaledTest,
    ::testing::Values(
        ScaledCase{"p6_1000x800_to_100x80", Layout(6, {1000, 800}), {100, 80}},
        ScaledCase{"p5_16bit_to_a_third", Layout(5, {300, 210}, 65535), {100, 70}},
        ScaledCase{"p4_to_odd_size", Layout(4, {333, 101}), {50, 17}},
        ScaledCase{"p1_to_half", Layout(1, {64, 40}), {32, 20}},
        ScaledCase{"p3_maxval_1000_to_half", Layout(3, {120, 90}, 1000), {60, 45}},
        ScaledCase{"pam_rgb_alpha_to_a_quarter", Pam(4, 255, "RGB_ALPHA", {200, 100}), {50, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

// Columns of red and blue in turn above, white below: the columns average to purple.
QByteArray Columns(QSize size) {
  QByteArray file = QByteArray("P6\n") + QByteArray::number(size.width()) + " " +
                    QByteArray::number(size.height()) + "\n255\n";
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const bool top = y < size.height() / 2;
      file.append(top && x % 2 == 1 ? '\0' : '\xFF');
      file.append(top ? '\0' : '\xFF');
      file.append(top && x % 2 == 0 ? '\0' : '\xFF');
    }
  }
  return file;
}

TEST(PnmDrawnSizeTest, GivesTheAveragedColours) {
  const auto picture = testing::DecodedFrom(DecodePnm, Columns({1000, 800}), {100, 80});
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->stored, QSize(1000, 800));
  ASSERT_EQ(picture->pixels.size(), QSize(100, 80));
  testing::ExpectProbes(picture->pixels,
                        {{0.1, 0.1, QColor(128, 0, 128)},
                         {0.9, 0.4, QColor(128, 0, 128)},
                         {0.5, 0.9, QColor(255, 255, 255)}},
                        2);
}

// Damaged and hostile files that are refused, whenever they are found out.
class PnmFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(PnmFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodePnm, GetParam().file());
}

QByteArray Repeated(char c, qsizetype count) {
  return QByteArray(count, c);
}

QByteArray PamHeader(std::string_view lines) {
  return QByteArray("P7\n") + Bytes(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PnmFailureTest,
    ::testing::Values(
        FileCase{"cut_in_the_pixels_p6",
                 [] {
                   return testing::FirstTwoThirds(PnmFile(Layout(6, {100, 80})));
                 }},
        FileCase{"cut_in_the_pixels_p5_16bit",
                 [] {
                   return testing::FirstTwoThirds(PnmFile(Layout(5, {100, 80}, 65535)));
                 }},
        FileCase{"cut_in_the_pixels_p4",
                 [] {
                   return testing::FirstTwoThirds(PnmFile(Layout(4, {100, 80})));
                 }},
        FileCase{"cut_in_the_pixels_p1",
                 [] {
                   return testing::FirstTwoThirds(PnmFile(Layout(1, {100, 80})));
                 }},
        FileCase{"cut_in_the_pixels_p3",
                 [] {
                   return testing::FirstTwoThirds(PnmFile(Layout(3, {100, 80})));
                 }},
        FileCase{"cut_in_the_pixels_pam",
                 [] { return testing::FirstTwoThirds(PnmFile(Pam(4, 255, "RGB_ALPHA"))); }},
        FileCase{"one_byte_short",
                 [] {
                   return PnmFile(Layout(6, {10, 10})).chopped(1);
                 }},
        FileCase{"plain_one_number_short",
                 [] { return Bytes("P2\n3 2\n255\n1 2 3\n4 5\n"sv) + Repeated(' ', 64); }},
        FileCase{"sample_over_maxval_p2", [] { return Bytes("P2\n2 1\n10\n0 11\n"sv); }},
        FileCase{"sample_over_maxval_p3", [] { return Bytes("P3\n1 1\n1000\n0 1001 0\n"sv); }},
        FileCase{"sample_over_maxval_p5", [] { return Bytes("P5\n2 1\n10\n\x00\x0B"sv); }},
        FileCase{"sample_over_maxval_p6_16bit",
                 [] { return Bytes("P6\n1 1\n1000\n\x00\x00\x03\xE9\x00\x00"sv); }},
        FileCase{
            "sample_over_maxval_pam",
            [] { return PamHeader("WIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 1\nENDHDR\n\x01\x02"sv); }},
        FileCase{"p1_other_than_bits", [] { return Bytes("P1\n2 1\n0 2\n"sv); }},
        FileCase{"p2_letter_for_a_sample", [] { return Bytes("P2\n2 1\n255\n0 x\n"sv); }},
        FileCase{"p2_negative_sample", [] { return Bytes("P2\n2 1\n255\n0 -1\n"sv); }},
        // Digits without end: refused after a handful, not read to the end of the file.
        FileCase{"p3_endless_number",
                 [] { return Bytes("P3\n1 1\n255\n"sv) + Repeated('7', 1 << 20); }},
        FileCase{"p3_endless_zeros",
                 [] { return Bytes("P3\n1 1\n255\n"sv) + Repeated('0', 1 << 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Files refused on their header alone: the size to decode at is never asked for, so
// nothing of the picture's size is allocated.
class PnmHeaderFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(PnmHeaderFailureTest, RefusesBeforeAllocating) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(GetParam().file());
  file.flush();
  QFile reading(file.fileName());
  ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
  bool asked = false;
  EXPECT_EQ(FailureNumberOf([&] {
              DecodePnm(reading, DecodeRequest{[&asked](QSize stored) {
                          asked = true;
                          return stored;
                        }});
            }),
            NumberOf(FailureNumber::InvalidPicture));
  EXPECT_FALSE(asked);
}

// A raw P6 header claiming a size, with 1 KiB of pixels.
QByteArray Claiming(std::string_view kind, qint64 wide, qint64 high, std::string_view rest) {
  return Bytes(kind) + "\n" + QByteArray::number(wide) + " " + QByteArray::number(high) + "\n" +
         Bytes(rest) + Repeated('\x7F', 1024);
}

QByteArray PamClaiming(qint64 wide, qint64 high, int depth, int maxval) {
  return QByteArray("P7\nWIDTH ") + QByteArray::number(wide) + "\nHEIGHT " +
         QByteArray::number(high) + "\nDEPTH " + QByteArray::number(depth) + "\nMAXVAL " +
         QByteArray::number(maxval) + "\nENDHDR\n" + Repeated('\0', 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PnmHeaderFailureTest,
    ::testing::Values(
        FileCase{"empty", [] { return QByteArray(); }},
        FileCase{"magic_only", [] { return Bytes("P6"sv); }},
        FileCase{"not_a_magic", [] { return Bytes("P8\n1 1\n255\n\0\0\0"sv); }},
        FileCase{"magic_without_blank", [] { return Bytes("P61 1\n255\n\0\0\0"sv); }},
        FileCase{"cut_in_the_width", [] { return Bytes("P6\n10"sv); }},
        FileCase{"cut_before_maxval", [] { return Bytes("P6\n10 10\n"sv); }},
        FileCase{"cut_after_maxval", [] { return Bytes("P6\n10 10\n255"sv); }},
        FileCase{"cut_in_a_comment", [] { return Bytes("P6\n10 10\n# a comment"sv); }},
        FileCase{"cut_in_the_pam_header", [] { return PnmFile(Pam(3, 255, "RGB")).left(20); }},
        FileCase{"width_0", [] { return Claiming("P6"sv, 0, 10, "255\n"sv); }},
        FileCase{"height_0", [] { return Claiming("P5"sv, 10, 0, "255\n"sv); }},
        FileCase{"width_0_pbm", [] { return Claiming("P4"sv, 0, 10, ""sv); }},
        FileCase{"pam_height_0", [] { return PamClaiming(10, 0, 3, 255); }},
        FileCase{"width_over_the_longest_side",
                 [] { return Claiming("P6"sv, kMostPictureSide + 1, 1, "255\n"sv); }},
        FileCase{"height_over_the_longest_side",
                 [] { return Claiming("P4"sv, 1, kMostPictureSide + 1, ""sv); }},
        FileCase{"pam_width_over_the_longest_side",
                 [] { return PamClaiming(kMostPictureSide + 1, 1, 1, 255); }},
        FileCase{"pixels_over_the_limit", [] { return Claiming("P6"sv, 20000, 20000, "255\n"sv); }},
        FileCase{"pam_pixels_over_the_limit", [] { return PamClaiming(16385, 16385, 1, 255); }},
        FileCase{"side_of_ten_digits", [] { return Claiming("P6"sv, 1000000000, 1, "255\n"sv); }},
        FileCase{"negative_width", [] { return Bytes("P6\n-1 1\n255\n\0\0\0"sv); }},
        FileCase{"claims_16000_square_p6_in_1kib",
                 [] { return Claiming("P6"sv, 16000, 16000, "255\n"sv); }},
        FileCase{"claims_16000_square_p5_16bit_in_1kib",
                 [] { return Claiming("P5"sv, 16000, 16000, "65535\n"sv); }},
        FileCase{"claims_16000_square_p4_in_1kib",
                 [] { return Claiming("P4"sv, 16000, 16000, ""sv); }},
        FileCase{"claims_16000_square_p1_in_1kib",
                 [] { return Claiming("P1"sv, 16000, 16000, ""sv); }},
        FileCase{"claims_16000_square_p3_in_1kib",
                 [] { return Claiming("P3"sv, 16000, 16000, "255\n"sv); }},
        FileCase{"claims_16000_square_pam_in_1kib",
                 [] { return PamClaiming(16000, 16000, 4, 65535); }},
        FileCase{"maxval_0", [] { return Claiming("P5"sv, 2, 2, "0\n"sv); }},
        FileCase{"maxval_65536", [] { return Claiming("P5"sv, 2, 2, "65536\n"sv); }},
        FileCase{"pam_maxval_0", [] { return PamClaiming(2, 2, 1, 0); }},
        FileCase{"pam_maxval_65536", [] { return PamClaiming(2, 2, 1, 65536); }},
        FileCase{"no_blank_after_maxval", [] { return Bytes("P5\n1 1\n255x"sv); }},
        // 64 KiB of header at most, comments and blanks counted.
        FileCase{"endless_comment",
                 [] { return Bytes("P6\n#"sv) + Repeated('c', 1 << 20) + "\n1 1\n255\n\0\0\0"; }},
        FileCase{"endless_comment_lines",
                 [] {
                   QByteArray file = "P6\n";
                   for (int i = 0; i < 20000; ++i) file += "# line\n";
                   return file + "1 1\n255\n\0\0\0";
                 }},
        FileCase{"endless_blanks",
                 [] { return Bytes("P6\n"sv) + Repeated(' ', 1 << 20) + "1 1\n255\n\0\0\0"; }},
        FileCase{"pam_endless_comment",
                 [] { return Bytes("P7\n#"sv) + Repeated('c', 1 << 20) + "\n"; }},
        FileCase{"pam_endless_line",
                 [] { return Bytes("P7\nTUPLTYPE "sv) + Repeated('A', 1 << 20) + "\n"; }},
        FileCase{"pam_depth_0", [] { return PamClaiming(2, 2, 0, 255); }},
        FileCase{"pam_depth_5", [] { return PamClaiming(2, 2, 5, 255); }},
        // Its pixels are read as header lines, and the first is none that PAM has.
        FileCase{"pam_without_endhdr",
                 [] {
                   return PamHeader("WIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\n"sv) +
                          Repeated('A', 100) + "\n" + Repeated('B', 924);
                 }},
        FileCase{"pam_without_endhdr_to_the_end",
                 [] { return PamHeader("WIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\n"sv); }},
        FileCase{"pam_without_width",
                 [] { return PamHeader("HEIGHT 2\nDEPTH 1\nMAXVAL 255\nENDHDR\n\0\0\0\0"sv); }},
        FileCase{"pam_without_maxval",
                 [] { return PamHeader("WIDTH 2\nHEIGHT 2\nDEPTH 1\nENDHDR\n\0\0\0\0"sv); }},
        FileCase{"pam_unknown_line",
                 [] {
                   return PamHeader(
                       "WIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nCOLOUR 3\nENDHDR\n\0"sv);
                 }},
        FileCase{"pam_number_with_letters",
                 [] { return PamHeader("WIDTH 1x\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\0"sv); }},
        FileCase{"pam_rgb_of_depth_1",
                 [] {
                   return PamHeader(
                       "WIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n\0"sv);
                 }},
        FileCase{"pam_grayscale_alpha_of_depth_4",
                 [] {
                   return PamHeader(
                       "WIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\n"
                       "TUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n\0\0\0\0"sv);
                 }},
        FileCase{"xv_thumbnail",
                 [] { return Bytes("P7 332\n#XVVERSION:\n#END_OF_COMMENTS\n"sv); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Hostile files, each in a process of its own: refused or decoded, within memory.
class PnmBombTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(PnmBombTest, StaysWithinMemory) {
  testing::ExpectBombDefused(DecodePnm, GetParam().file(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PnmBombTest,
    ::testing::Values(FileCase{"claims_16000_square_in_1kib",
                               [] { return Claiming("P6"sv, 16000, 16000, "65535\n"sv); }},
                      FileCase{"plain_bits_of_megabytes_of_blanks",
                               [] { return Bytes("P1\n1000 1000\n"sv) + Repeated(' ', 2 << 20); }},
                      FileCase{"row_of_a_million_pixels",
                               [] {
                                 return PamClaiming(kMostPictureSide, 1, 4, 65535) +
                                        Repeated('\x55', kMostPictureSide * 8);
                               }},
                      FileCase{"column_of_a_million_pixels",
                               [] {
                                 return Claiming("P5"sv, 1, kMostPictureSide, "255\n"sv) +
                                        Repeated('\x55', kMostPictureSide);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The content test, which the index tool and the show share.
struct SignatureCase {
  const char* name;
  std::string_view head;
  bool pnm;
};

void PrintTo(const SignatureCase& c, std::ostream* out) {
  *out << c.name;
}

class PnmSignatureTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(PnmSignatureTest, TellsNetpbmFiles) {
  EXPECT_EQ(IsPnm(GetParam().head), GetParam().pnm);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, PnmSignatureTest,
    ::testing::Values(
        SignatureCase{"p1", "P1\n2 2\n0 1 1 0\n"sv, true},
        SignatureCase{"p2_space", "P2 2 2 255 0 0 0 0"sv, true},
        SignatureCase{"p3_tab", "P3\t1 1\t255\t0 0 0"sv, true},
        SignatureCase{"p4_crlf", "P4\r\n8 1\r\n\xFF"sv, true},
        SignatureCase{"p5_comment_right_after", "P5#scanner\n1 1 255\n\0"sv, true},
        SignatureCase{"p6_comments_first", "P6\n# one\n# two\n  640 480\n255\n"sv, true},
        SignatureCase{"p7", "P7\nWIDTH 1\n"sv, true},
        SignatureCase{"p7_comment_first", "P7\n# made by pamtopam\nWIDTH 1\n"sv, true},
        SignatureCase{"head_ends_in_a_comment", "P6\n# a long comment that goes"sv, true},
        SignatureCase{"head_ends_in_blanks", "P6\n   "sv, true},
        SignatureCase{"empty", ""sv, false}, SignatureCase{"p_alone", "P"sv, false},
        SignatureCase{"p6_alone", "P6"sv, false}, SignatureCase{"p0", "P0\n1 1\n"sv, false},
        SignatureCase{"p8", "P8\n1 1\n"sv, false},
        SignatureCase{"lower_case", "p6\n1 1\n255\n"sv, false},
        SignatureCase{"p6_then_digit", "P61 1 255\n"sv, false},
        SignatureCase{"p6_then_letter", "P6 is the sixth priority\n"sv, false},
        SignatureCase{"p3_then_negative", "P3\n-1 1\n"sv, false},
        SignatureCase{"p7_with_space", "P7 332\n#XVVERSION\n"sv, false},
        SignatureCase{"p7_then_crlf", "P7\r\nWIDTH 1\r\n"sv, false},
        SignatureCase{"p7_then_lower_case", "P7\nwidth 1\n"sv, false},
        SignatureCase{"pdf", "%PDF-1.7\n"sv, false},
        SignatureCase{"leading_blank", " P6\n1 1\n255\n"sv, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
