#include "platform/pictures/bitmap/ico_decoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <string>

#include "integration/pictures/bitmap/bitmap_files.h"
#include "integration/pictures/decoder_probe.h"

namespace vistrama {
namespace {

using testing::BitmapKind;
using testing::DecodeCase;
using testing::Dib;
using testing::FileCase;
using testing::Ico;
using testing::IconEntry;
using testing::kMarkedProbes;
using testing::MarkedPicture;

QByteArray Png(const QImage& picture) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, "png").write(picture));
  return buffer.data();
}

QByteArray Bitmap(const QImage& picture, int bits) {
  const testing::DibParts dib = Dib(picture, BitmapKind{bits}, true);
  return dib.header + dib.pixels;
}

// A plain blue square, the small entry beside the large one.
QImage Blue(int side) {
  QImage picture(side, side, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  return picture;
}

// The marked picture with its right half transparent.
QImage HalfClear(QSize size) {
  QImage picture = MarkedPicture(size);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = size.width() / 2; x < size.width(); ++x) picture.setPixel(x, y, 0);
  }
  return picture;
}

const std::vector<testing::Probe> kHalfClearProbes = {{0.25, 0.5, Qt::red}, {0.75, 0.5, Qt::black}};

class IcoDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(IcoDecodeTest, DecodesTheLargestEntry) {
  testing::ExpectDecodedAsInRow(DecodeIco, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, IcoDecodeTest,
    ::testing::Values(DecodeCase{"png_inside_scaled",
                                 [] {
                                   return Ico({{{16, 16}, 32, Bitmap(Blue(16), 24)},
                                               {{0, 0}, 32, Png(MarkedPicture({400, 300}))}});
                                 },
                                 {200, 150},
                                 {400, 300},
                                 {200, 150},
                                 kMarkedProbes},
                      DecodeCase{"bitmap_inside_after_a_smaller_one",
                                 [] {
                                   return Ico({{{16, 16}, 24, Bitmap(Blue(16), 24)},
                                               {{64, 48}, 24, Bitmap(MarkedPicture({64, 48}), 24)},
                                               {{32, 32}, 24, Bitmap(Blue(32), 24)}});
                                 },
                                 {64, 48},
                                 {64, 48},
                                 {64, 48},
                                 kMarkedProbes},
                      DecodeCase{"palette_bitmap_with_its_mask",
                                 [] {
                                   return Ico({{{64, 48}, 8, Bitmap(HalfClear({64, 48}), 8)}});
                                 },
                                 {64, 48},
                                 {64, 48},
                                 {64, 48},
                                 kHalfClearProbes},
                      DecodeCase{
                          "bitmap_with_alpha_over_black",
                          [] {
                            return Ico({{{0, 0}, 32, Bitmap(testing::RedBands({300, 100}), 32)}});
                          },
                          {150, 50},
                          {300, 100},
                          {150, 50},
                          testing::kRedBandsOverBlack}),
    [](const auto& info) { return std::string(info.param.name); });

class IcoFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(IcoFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeIco, GetParam().file());
}

QByteArray OneBitmap() {
  return Ico({{{64, 48}, 24, Bitmap(MarkedPicture({64, 48}), 24)}});
}

INSTANTIATE_TEST_SUITE_P(
    Files, IcoFailureTest,
    ::testing::Values(
        FileCase{"no_entries", [] { return Ico({}); }},
        FileCase{"directory_cut_short", [] { return OneBitmap().left(12); }},
        FileCase{"entry_cut_short", [] { return testing::FirstTwoThirds(OneBitmap()); }},
        FileCase{
            "png_inside_cut_short",
            [] {
              return Ico({{{0, 0}, 32, testing::FirstTwoThirds(Png(MarkedPicture({400, 300})))}});
            }},
        FileCase{"png_inside_over_the_limits",
                 [] {
                   QByteArray png = Png(MarkedPicture({16, 16}));
                   qToBigEndian(std::uint32_t{50000}, png.data() + 16);
                   qToBigEndian(std::uint32_t{50000}, png.data() + 20);
                   return Ico({{{0, 0}, 32, png}});
                 }},
        FileCase{"bitmap_claiming_7000x6800",
                 [] {
                   QByteArray bitmap = Bitmap(Blue(16), 24);
                   qToLittleEndian(std::int32_t{7000}, bitmap.data() + 4);
                   qToLittleEndian(std::int32_t{2 * 6800}, bitmap.data() + 8);
                   return Ico({{{0, 0}, 24, bitmap}});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An ICO wrapping a large PNG: decoded at the drawn size through the PNG decoder.
TEST(IcoBombTest, LargePngInsideStaysWithinMemory) {
  // One bit a pixel keeps the test's own memory small beside the decoder's.
  QImage large(7000, 6800, QImage::Format_Mono);
  large.fill(1);
  const QByteArray ico = Ico({{{0, 0}, 32, Png(large)}});
  testing::ExpectBombDefused(DecodeIco, ico, "large_png_inside");
}

}  // namespace
}  // namespace vistrama
