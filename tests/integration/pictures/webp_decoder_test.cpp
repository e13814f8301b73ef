#include "platform/pictures/webp_decoder.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QtEndian>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/failure_matchers.h"
#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/webp_files.h"

namespace vistrama {
namespace {

using testing::BitstreamChunks;
using testing::Chunk;
using testing::DecodeCase;
using testing::ExpectBombDefused;
using testing::ExpectProbes;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::kRedBandsOverBlack;
using testing::Little;
using testing::MarkedPicture;
using testing::RedBands;

QByteArray Encoded(const QImage& picture, bool lossless) {
  const QImage bgra = picture.convertToFormat(QImage::Format_ARGB32);
  std::uint8_t* output = nullptr;
  const size_t size = lossless
                          ? WebPEncodeLosslessBGRA(bgra.constBits(), bgra.width(), bgra.height(),
                                                   static_cast<int>(bgra.bytesPerLine()), &output)
                          : WebPEncodeBGRA(bgra.constBits(), bgra.width(), bgra.height(),
                                           static_cast<int>(bgra.bytesPerLine()), 90, &output);
  QByteArray bytes(reinterpret_cast<const char*>(output), static_cast<qsizetype>(size));
  WebPFree(output);
  return bytes;
}

QByteArray Lossy(QSize size) {
  return Encoded(MarkedPicture(size), false);
}

QByteArray Lossless(QSize size) {
  return Encoded(MarkedPicture(size), true);
}

struct Frame {
  QRect place;
  QByteArray webp;
};

// An animated WebP: the frames (their places at even offsets) on a canvas.
QByteArray Animated(QSize canvas, const std::vector<Frame>& frames) {
  QByteArray body = Chunk(
      "VP8X", Little(0x12, 4) + Little(canvas.width() - 1, 3) + Little(canvas.height() - 1, 3));
  body += Chunk("ANIM", Little(0, 4) + Little(0, 2));
  for (const Frame& frame : frames) {
    const QRect& at = frame.place;
    body += Chunk("ANMF", Little(at.x() / 2, 3) + Little(at.y() / 2, 3) +
                              Little(at.width() - 1, 3) + Little(at.height() - 1, 3) +
                              Little(100, 3) + Little(0, 1) + BitstreamChunks(frame.webp));
  }
  return "RIFF" + Little(static_cast<std::uint32_t>(body.size() + 4), 4) + "WEBP" + body;
}

QImage Plain(QSize size, QColor colour) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

// A green square in the middle right of a black canvas, then a white frame over all.
QByteArray GreenSquareFirst() {
  return Animated({400, 300},
                  {{QRect(200, 100, 100, 100), Encoded(Plain({100, 100}, Qt::green), true)},
                   {QRect(0, 0, 400, 300), Encoded(Plain({400, 300}, Qt::white), true)}});
}

// The lossless picture with its header claiming another size.
QByteArray LosslessClaiming(QSize size) {
  QByteArray webp = Lossless({16, 16});
  const std::uint32_t header = static_cast<std::uint32_t>(size.width() - 1) |
                               static_cast<std::uint32_t>(size.height() - 1) << 14;
  qToLittleEndian(header, webp.data() + 21);
  return webp;
}

class WebpDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WebpDecodeTest, DecodesAtTheDrawnSizeOverBlack) {
  testing::ExpectDecodedAsInRow(DecodeWebp, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, WebpDecodeTest,
    ::testing::Values(DecodeCase{"lossy_scaled",
                                 [] {
                                   return Lossy({1600, 1200});
                                 },
                                 {800, 600},
                                 {1600, 1200},
                                 {800, 600},
                                 kMarkedProbes},
                      DecodeCase{"lossless_at_its_size",
                                 [] {
                                   return Lossless({700, 700});
                                 },
                                 {800, 800},
                                 {700, 700},
                                 {700, 700},
                                 kMarkedProbes},
                      DecodeCase{"lossy_with_alpha",
                                 [] {
                                   return Encoded(RedBands({600, 300}), false);
                                 },
                                 {300, 150},
                                 {600, 300},
                                 {300, 150},
                                 kRedBandsOverBlack},
                      DecodeCase{"lossless_with_alpha",
                                 [] {
                                   return Encoded(RedBands({600, 300}), true);
                                 },
                                 {600, 300},
                                 {600, 300},
                                 {600, 300},
                                 kRedBandsOverBlack},
                      DecodeCase{"animated_lossy_frame_with_alpha",
                                 [] {
                                   return Animated({600, 300},
                                                   {{QRect(300, 150, 300, 150),
                                                     Encoded(RedBands({300, 150}), false)}});
                                 },
                                 {300, 150},
                                 {600, 300},
                                 {300, 150},
                                 {{0.575, 0.75, QColor(255, 0, 0)},
                                  {0.75, 0.75, QColor(128, 0, 0)},
                                  {0.925, 0.75, Qt::black},
                                  {0.25, 0.25, Qt::black}}},
                      DecodeCase{
                          "animated_first_frame",
                          GreenSquareFirst,
                          {200, 150},
                          {400, 300},
                          {200, 150},
                          {{0.625, 0.5, Qt::green}, {0.2, 0.5, Qt::black}, {0.9, 0.9, Qt::black}}}),
    [](const auto& info) { return std::string(info.param.name); });

class WebpFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(WebpFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeWebp, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, WebpFailureTest,
    ::testing::Values(
        FileCase{"empty", [] { return QByteArray(); }},
        FileCase{"riff_header_only", [] { return QByteArray("RIFF\x04\0\0\0WEBP", 12); }},
        FileCase{"truncated_lossy",
                 [] {
                   return testing::FirstTwoThirds(Lossy({320, 240}));
                 }},
        FileCase{"truncated_lossless",
                 [] {
                   return testing::FirstTwoThirds(Lossless({320, 240}));
                 }},
        FileCase{"lossy_without_its_start_code",
                 [] {
                   QByteArray webp = Lossy({320, 240});
                   webp[webp.indexOf("\x9d\x01\x2a")] = '\0';
                   return webp;
                 }},
        FileCase{"truncated_animation", [] { return testing::FirstTwoThirds(GreenSquareFirst()); }},
        FileCase{"lossless_too_large_to_hold",
                 [] {
                   return LosslessClaiming({16383, 16383});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

class WebpBombTest : public ::testing::TestWithParam<FileCase> {};

// Files whose headers claim far more than their bytes hold are refused or shown, in a
// bounded amount of memory.
TEST_P(WebpBombTest, StaysWithinMemory) {
  ExpectBombDefused(DecodeWebp, GetParam().file(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WebpBombTest,
    ::testing::Values(FileCase{"lossless_claiming_16383_square",
                               [] {
                                 return LosslessClaiming({16383, 16383});
                               }},
                      FileCase{"lossless_claiming_7000_by_5000",
                               [] {
                                 return LosslessClaiming({7000, 5000});
                               }},
                      FileCase{"animation_on_a_7094_square_canvas",
                               [] {
                                 return Animated({7094, 7094},
                                                 {{QRect(0, 0, 16, 16),
                                                   Encoded(Plain({16, 16}, Qt::red), true)}});
                               }},
                      FileCase{"animation_with_a_huge_lossless_frame",
                               [] {
                                 return Animated({16000, 16000},
                                                 {{QRect(0, 0, 16000, 16000),
                                                   LosslessClaiming({16000, 16000})}});
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
