#include "platform/pictures/gif_decoder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/failure_matchers.h"
#include "integration/pictures/decoder_probe.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::ExpectBombDefused;
using testing::ExpectProbes;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::MarkedPicture;
using testing::Probe;

const std::vector<QRgb> kColours = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255),
                                    qRgb(0, 255, 0)};

struct Frame {
  QImage picture;
  QPoint at;
  bool interlaced = false;
  int transparent = NO_TRANSPARENT_COLOR;
};

int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// The rows of a frame in the order they are stored: in four passes when interlaced.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = first; y < height; y += step) rows.push_back(y);
  }
  return rows;
}

void PutFrame(GifFileType* gif, const Frame& frame) {
  GraphicsControlBlock control{};
  control.TransparentColor = frame.transparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  const QImage& picture = frame.picture;
  EGifPutImageDesc(gif, frame.at.x(), frame.at.y(), picture.width(), picture.height(),
                   frame.interlaced, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(picture.width()));
  for (const int y : StoredRowOrder(picture.height(), frame.interlaced)) {
    for (int x = 0; x < picture.width(); ++x) {
      const auto found = std::find(kColours.begin(), kColours.end(), picture.pixel(x, y));
      line[static_cast<size_t>(x)] = static_cast<GifPixelType>(found - kColours.begin());
    }
    EGifPutLine(gif, line.data(), picture.width());
  }
}

// A GIF of the frames on a screen, with the four colours above as its global map.
QByteArray Gif(QSize screen, const std::vector<Frame>& frames) {
  QByteArray bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(4, nullptr);
  for (size_t i = 0; i < kColours.size(); ++i) {
    map->Colors[i] = {static_cast<GifByteType>(qRed(kColours[i])),
                      static_cast<GifByteType>(qGreen(kColours[i])),
                      static_cast<GifByteType>(qBlue(kColours[i]))};
  }
  EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, map);
  GifFreeMapObject(map);
  for (const Frame& frame : frames) PutFrame(gif, frame);
  EGifCloseFile(gif, &error);
  return bytes;
}

QImage Plain(QSize size, QRgb colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

QByteArray Marked(QSize size, bool interlaced = false) {
  return Gif(size, {{MarkedPicture(size).convertToFormat(QImage::Format_RGB32), {}, interlaced}});
}

// A green square in the middle right of a larger screen, then a white frame over all.
QByteArray GreenSquareFirst() {
  return Gif({400, 300},
             {{Plain({100, 100}, kColours[3]), {200, 100}}, {Plain({400, 300}, kColours[2]), {}}});
}

// The header of a GIF whose screen and first frame claim the given sizes, with the
// frame's data cut short.
QByteArray Claiming(QSize screen, QSize frame, bool interlaced) {
  QByteArray bytes =
      Gif(screen.boundedTo({16, 16}), {{Plain({16, 16}, kColours[0]), {}, interlaced}});
  auto put = [&](qsizetype at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  };
  put(6, screen.width());
  put(8, screen.height());
  const qsizetype image = bytes.indexOf('\x2c', 13 + 12 + 8);
  put(image + 5, frame.width());
  put(image + 7, frame.height());
  return bytes;
}

class GifDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(GifDecodeTest, DecodesTheFirstFrameAtTheDrawnSizeOverBlack) {
  testing::ExpectDecodedAsInRow(DecodeGif, GetParam());
}

// Red and white halves; white is the transparent colour.
QByteArray HalfTransparent() {
  QImage picture = Plain({200, 100}, kColours[0]);
  picture.fill(kColours[2]);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) picture.setPixel(x, y, kColours[0]);
  }
  return Gif({200, 100}, {{picture, {}, false, 2}});
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GifDecodeTest,
    ::testing::Values(
        DecodeCase{"scaled",
                   [] {
                     return Marked({1000, 800});
                   },
                   {500, 400},
                   {1000, 800},
                   {500, 400},
                   kMarkedProbes},
        DecodeCase{"interlaced_rows_in_order",
                   [] {
                     return Marked({300, 200}, true);
                   },
                   {300, 200},
                   {300, 200},
                   {300, 200},
                   {{0.25, 0.5, Qt::red},
                    {0.75, 0.5, Qt::blue},
                    {0.75, 0.03, Qt::white},
                    {0.75, 0.1, Qt::white},
                    {0.75, 0.2, Qt::blue}}},
        DecodeCase{"transparent_over_black",
                   HalfTransparent,
                   {100, 50},
                   {200, 100},
                   {100, 50},
                   {{0.25, 0.5, Qt::red}, {0.75, 0.5, Qt::black}}},
        DecodeCase{"first_frame_on_its_screen",
                   GreenSquareFirst,
                   {200, 150},
                   {400, 300},
                   {200, 150},
                   {{0.625, 0.5, Qt::green}, {0.2, 0.5, Qt::black}, {0.9, 0.9, Qt::black}}},
        DecodeCase{"frame_past_the_screen",
                   [] {
                     return Gif({100, 100}, {{Plain({200, 200}, kColours[3]), {50, 50}}});
                   },
                   {100, 100},
                   {100, 100},
                   {100, 100},
                   {{0.25, 0.25, Qt::black}, {0.75, 0.75, Qt::green}}}),
    [](const auto& info) { return std::string(info.param.name); });

class GifFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(GifFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeGif, GetParam().file());
}

// Endless comments before the image.
QByteArray Chatty(int comments) {
  const QByteArray gif = Marked({16, 16});
  const qsizetype image = gif.indexOf('\x21', 13 + 12);
  QByteArray chatter;
  for (int i = 0; i < comments; ++i) chatter.append("\x21\xfe\x01x\x00", 5);
  return gif.left(image) + chatter + gif.mid(image);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GifFailureTest,
    ::testing::Values(FileCase{"empty", [] { return QByteArray(); }},
                      FileCase{"truncated",
                               [] {
                                 return testing::FirstTwoThirds(Marked({320, 240}));
                               }},
                      FileCase{"no_image",
                               [] {
                                 return Marked({16, 16}).left(13 + 12) + ";";
                               }},
                      FileCase{"bad_code_size",
                               [] {
                                 QByteArray gif = Marked({16, 16});
                                 gif[gif.indexOf('\x2c', 13 + 12 + 8) + 10] = '\x0d';
                                 return gif;
                               }},
                      FileCase{"huge_screen",
                               [] {
                                 return Claiming({50000, 50000}, {16, 16}, false);
                               }},
                      FileCase{"endless_comments", [] { return Chatty(70000); }}),
    [](const auto& info) { return std::string(info.param.name); });

class GifBombTest : public ::testing::TestWithParam<FileCase> {};

// Small files whose screen or frame claims a huge size are refused or shown, in a bounded
// amount of memory.
TEST_P(GifBombTest, StaysWithinMemory) {
  ExpectBombDefused(DecodeGif, GetParam().file(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GifBombTest,
    ::testing::Values(FileCase{"wide_screen_small_frame",
                               [] {
                                 return Claiming({65535, 4000}, {16, 16}, false);
                               }},
                      FileCase{"interlaced_frame_16000_square",
                               [] {
                                 return Claiming({16000, 16000}, {16000, 16000}, true);
                               }},
                      FileCase{"frame_65535_square",
                               [] {
                                 return Claiming({16000, 16000}, {65535, 65535}, false);
                               }},
                      FileCase{"frame_16000_square",
                               [] {
                                 return Claiming({16000, 16000}, {16000, 16000}, false);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrama
