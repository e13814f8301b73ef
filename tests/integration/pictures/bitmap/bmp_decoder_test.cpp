#include "platform/pictures/bitmap/bmp_decoder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>
#include <string>

#include "integration/pictures/bitmap/bitmap_files.h"
#include "integration/pictures/decoder_probe.h"

namespace vistrama {
namespace {

using testing::BitmapKind;
using testing::Bmp;
using testing::DecodeCase;
using testing::FileCase;
using testing::kBitFields;
using testing::kMarkedProbes;
using testing::kRle4;
using testing::kRle8;
using testing::MarkedPicture;

QByteArray Marked(QSize size, BitmapKind kind) {
  return Bmp(MarkedPicture(size), kind);
}

// Red on the left, blue on the right: two colours, for one bit a pixel.
QByteArray Halves(QSize size, BitmapKind kind) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width() / 2; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
  }
  return Bmp(picture, kind);
}

// A 24-bit BMP of 16 x 16 whose header claims another size, cut or padded to `bytes`.
QByteArray Claiming(qint32 wide, qint32 high, BitmapKind kind, qsizetype bytes) {
  QByteArray file = Marked({16, 16}, kind);
  qToLittleEndian(wide, file.data() + 18);
  qToLittleEndian(high, file.data() + 22);
  return file.leftJustified(bytes, '\0', true);
}

class BmpDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BmpDecodeTest, DecodesAtTheDrawnSize) {
  testing::ExpectDecodedAsInRow(DecodeBmp, GetParam());
}

const std::vector<testing::Probe> kHalvesProbes = {{0.2, 0.5, Qt::red}, {0.8, 0.5, Qt::blue}};

INSTANTIATE_TEST_SUITE_P(
    Pictures, BmpDecodeTest,
    ::testing::Values(DecodeCase{"bgr_24bit_scaled",
                                 [] {
                                   return Marked({1000, 800}, {24});
                                 },
                                 {500, 400},
                                 {1000, 800},
                                 {500, 400},
                                 kMarkedProbes},
                      DecodeCase{"top_down",
                                 [] {
                                   return Marked({300, 200}, {24, 0, 40, true});
                                 },
                                 {300, 200},
                                 {300, 200},
                                 {300, 200},
                                 kMarkedProbes},
                      DecodeCase{"palette_1bit_odd_width",
                                 [] {
                                   return Halves({67, 20}, {1});
                                 },
                                 {67, 20},
                                 {67, 20},
                                 {67, 20},
                                 kHalvesProbes},
                      DecodeCase{"palette_4bit_odd_width",
                                 [] {
                                   return Marked({101, 60}, {4});
                                 },
                                 {101, 60},
                                 {101, 60},
                                 {101, 60},
                                 kMarkedProbes},
                      DecodeCase{"palette_8bit_scaled",
                                 [] {
                                   return Marked({600, 400}, {8});
                                 },
                                 {300, 200},
                                 {600, 400},
                                 {300, 200},
                                 kMarkedProbes},
                      DecodeCase{"run_length_8bit",
                                 [] {
                                   return Marked({300, 200}, {8, kRle8});
                                 },
                                 {300, 200},
                                 {300, 200},
                                 {300, 200},
                                 kMarkedProbes},
                      DecodeCase{"run_length_4bit_scaled",
                                 [] {
                                   return Marked({301, 200}, {4, kRle4});
                                 },
                                 {150, 100},
                                 {301, 200},
                                 {150, 100},
                                 kMarkedProbes},
                      DecodeCase{"rgb555_16bit",
                                 [] {
                                   return Marked({64, 48}, {16});
                                 },
                                 {64, 48},
                                 {64, 48},
                                 {64, 48},
                                 kMarkedProbes},
                      DecodeCase{"bitfields_565_16bit",
                                 [] {
                                   return Marked({64, 48}, {16, kBitFields});
                                 },
                                 {64, 48},
                                 {64, 48},
                                 {64, 48},
                                 kMarkedProbes},
                      DecodeCase{"bgrx_32bit",
                                 [] {
                                   return Marked({64, 48}, {32});
                                 },
                                 {64, 48},
                                 {64, 48},
                                 {64, 48},
                                 kMarkedProbes},
                      DecodeCase{"alpha_bitfields_over_black",
                                 [] {
                                   return Bmp(testing::RedBands({300, 100}), {32, kBitFields, 124});
                                 },
                                 {300, 100},
                                 {300, 100},
                                 {300, 100},
                                 testing::kRedBandsOverBlack},
                      DecodeCase{"os2_core_header",
                                 [] {
                                   return Marked({64, 48}, {8, 0, 12});
                                 },
                                 {64, 48},
                                 {64, 48},
                                 {64, 48},
                                 kMarkedProbes}),
    [](const auto& info) { return std::string(info.param.name); });

class BmpFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(BmpFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeBmp, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpFailureTest,
    ::testing::Values(FileCase{"empty", [] { return QByteArray(); }},
                      FileCase{"headers_only",
                               [] {
                                 return Marked({320, 240}, {24}).left(54);
                               }},
                      FileCase{"truncated",
                               [] {
                                 return testing::FirstTwoThirds(Marked({320, 240}, {24}));
                               }},
                      FileCase{"run_length_cut_short",
                               [] {
                                 return testing::FirstTwoThirds(Marked({320, 240}, {8, kRle8}));
                               }},
                      FileCase{"claims_7000x6800_in_1kb",
                               [] { return Claiming(7000, 6800, {24}, 1024); }},
                      FileCase{"huge_header", [] { return Claiming(50000, 50000, {24}, 1024); }},
                      FileCase{"zero_width", [] { return Claiming(0, 16, {24}, 1024); }},
                      // Within the pixel limit, but its rows would take the scaler
                      // hundreds of megabytes.
                      FileCase{"run_length_row_of_six_million",
                               [] {
                                 return Claiming(6291502, 8, {8, kRle8}, 1024);
                               }},
                      FileCase{"embedded_jpeg",
                               [] {
                                 QByteArray file = Marked({16, 16}, {24});
                                 file[30] = 4;
                                 return file;
                               }},
                      FileCase{"endless_palette",
                               [] {
                                 QByteArray file = Marked({16, 16}, {8});
                                 qToLittleEndian(std::uint32_t{0xFFFFFFF0u}, file.data() + 46);
                                 return file;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

class BmpBombTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(BmpBombTest, StaysWithinMemory) {
  testing::ExpectBombDefused(DecodeBmp, GetParam().file(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpBombTest,
    ::testing::Values(FileCase{"claims_16000_square",
                               [] { return Claiming(16000, 16000, {24}, 4096); }},
                      FileCase{"run_length_claims_16000_square",
                               [] {
                                 return Claiming(16000, 16000, {8, kRle8}, 4096);
                               }},
                      FileCase{"run_length_claims_10000_square",
                               [] {
                                 return Claiming(10000, 10000, {8, kRle8}, 4096);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
