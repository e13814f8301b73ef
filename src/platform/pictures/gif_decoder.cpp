#include "platform/pictures/gif_decoder.h"

#include <gif_lib.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/pictures/buffers.h"
#include "platform/pictures/row_scaler.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

constexpr std::int64_t kChannels = 4;
constexpr std::uint32_t kBlack = 0xFF000000u;

// Extensions and their data blocks before the first image: comments, application data and
// frame controls take a handful; a file that holds many more is not a picture worth
// spinning on.
constexpr int kMostBlocksBeforeImage = 1 << 16;

int ReadBytes(GifFileType* gif, GifByteType* data, int length) {
  return static_cast<int>(
      static_cast<QIODevice*>(gif->UserData)->read(reinterpret_cast<char*>(data), length));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

using Gif = std::unique_ptr<GifFileType, GifCloser>;

Gif Opened(QIODevice& file) {
  int error = 0;
  Gif gif(DGifOpen(&file, ReadBytes, &error));
  if (gif == nullptr) Raise(FailureNumber::InvalidPicture);
  return gif;
}

void Require(bool sound) {
  if (!sound) Raise(FailureNumber::InvalidPicture);
}

// Reads one extension and its data blocks; gives the transparent colour that a graphic
// control extension names, or `transparent` as it was.
int ReadExtension(GifFileType* gif, int transparent, int& blocks) {
  int code = 0;
  GifByteType* block = nullptr;
  Require(DGifGetExtension(gif, &code, &block) != GIF_ERROR);
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
    GraphicsControlBlock control{};
    if (DGifExtensionToGCB(block[0], block + 1, &control) != GIF_ERROR) {
      transparent = control.TransparentColor;
    }
  }
  while (block != nullptr) {
    Require(++blocks <= kMostBlocksBeforeImage);
    Require(DGifGetExtensionNext(gif, &block) != GIF_ERROR);
  }
  return transparent;
}

// Reads up to and with the first image's descriptor; gives its transparent colour.
int ReadToFirstImage(GifFileType* gif) {
  int transparent = NO_TRANSPARENT_COLOR;
  for (int blocks = 0;; ++blocks) {
    Require(blocks <= kMostBlocksBeforeImage);
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    Require(DGifGetRecordType(gif, &type) != GIF_ERROR);
    if (type == IMAGE_DESC_RECORD_TYPE) {
      Require(DGifGetImageDesc(gif) != GIF_ERROR);
      return transparent;
    }
    Require(type == EXTENSION_RECORD_TYPE);
    transparent = ReadExtension(gif, transparent, blocks);
  }
}

// The frame's colours as BGRA, the transparent one black, for every possible index.
std::array<std::uint32_t, 256> PaletteOf(const GifFileType* gif, int transparent) {
  const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
  Require(map != nullptr);
  std::array<std::uint32_t, 256> palette{};
  palette.fill(kBlack);
  const int count = std::min(map->ColorCount, 256);
  for (int i = 0; i < count; ++i) {
    const GifColorType& colour = map->Colors[i];
    palette[static_cast<size_t>(i)] =
        kBlack | std::uint32_t{colour.Red} << 16 | std::uint32_t{colour.Green} << 8 | colour.Blue;
  }
  if (transparent >= 0 && transparent < 256) palette[static_cast<size_t>(transparent)] = kBlack;
  return palette;
}

QRect FrameOf(const GifFileType* gif) {
  const GifImageDesc& image = gif->Image;
  return QRect(image.Left, image.Top, image.Width, image.Height);
}

// The logical screen; a file that gives none takes the frame's extent, as viewers do.
QSize StoredSize(const GifFileType* gif) {
  QSize screen(gif->SWidth, gif->SHeight);
  const QRect frame = FrameOf(gif);
  if (screen.isEmpty()) screen = QSize(frame.right() + 1, frame.bottom() + 1);
  return screen;
}

void RequireWithinLimits(const GifFileType* gif, QSize stored) {
  const QRect frame = FrameOf(gif);
  Require(!stored.isEmpty() &&
          std::int64_t{stored.width()} * stored.height() <= kMostPicturePixels &&
          std::int64_t{frame.width()} * frame.height() <= kMostPicturePixels);
  const std::int64_t frameBytes =
      gif->Image.Interlace ? std::int64_t{frame.width()} * frame.height() : frame.width();
  Require(frameBytes + stored.width() * kChannels <= kMostDecoderBytes);
}

// The frame's rows of colour indices, top to bottom: read as they come, or for an
// interlaced frame all read first, each into its place.
class FrameRows {
 public:
  explicit FrameRows(GifFileType* gif) : gif_(gif), frame_(FrameOf(gif)) {
    const auto width = static_cast<size_t>(frame_.width());
    rows_.resize(gif->Image.Interlace ? width * static_cast<size_t>(frame_.height()) : width);
    if (gif->Image.Interlace) ReadInterlaced();
  }

  const GifPixelType* Row(int row) {
    const auto width = static_cast<size_t>(frame_.width());
    if (gif_->Image.Interlace) return rows_.data() + static_cast<size_t>(row) * width;
    Require(DGifGetLine(gif_, rows_.data(), frame_.width()) != GIF_ERROR);
    return rows_.data();
  }

 private:
  void ReadInterlaced() {
    static constexpr int kFirst[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    const auto width = static_cast<size_t>(frame_.width());
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = kFirst[pass]; row < frame_.height(); row += kStep[pass]) {
        Require(DGifGetLine(gif_, rows_.data() + static_cast<size_t>(row) * width,
                            frame_.width()) != GIF_ERROR);
      }
    }
  }

  GifFileType* gif_;
  QRect frame_;
  std::vector<GifPixelType> rows_;
};

// Every row of the screen, black outside the frame, into `scaler`.
void DrawFirstFrame(GifFileType* gif, QSize stored, int transparent, RowScaler& scaler) {
  const std::array<std::uint32_t, 256> palette = PaletteOf(gif, transparent);
  const QRect frame = FrameOf(gif);
  const QRect shown = frame.intersected(QRect(QPoint(), stored));
  std::vector<std::uint32_t> black(static_cast<size_t>(stored.width()), kBlack);
  std::vector<std::uint32_t> row = black;
  FrameRows rows(gif);
  for (int y = 0; y < stored.height(); ++y) {
    if (shown.isEmpty() || y < shown.top() || y > shown.bottom()) {
      scaler.AddRow(reinterpret_cast<const std::uint8_t*>(black.data()));
      continue;
    }
    const GifPixelType* indices = rows.Row(y - frame.top()) + (shown.left() - frame.left());
    for (int x = 0; x < shown.width(); ++x) {
      row[static_cast<size_t>(shown.left() + x)] = palette[indices[x]];
    }
    scaler.AddRow(reinterpret_cast<const std::uint8_t*>(row.data()));
  }
}

}  // namespace

std::optional<DecodedPicture> DecodeGif(QIODevice& file, const DecodeRequest& request) {
  const Gif gif = Opened(file);
  const int transparent = ReadToFirstImage(gif.get());
  const QSize stored = StoredSize(gif.get());
  RequireWithinLimits(gif.get(), stored);
  QImage pixels = RecycledPicture(request.sizeFor(stored));
  RowScaler scaler(stored, pixels);
  DrawFirstFrame(gif.get(), stored, transparent, scaler);
  return DecodedPicture{stored, std::move(pixels)};
}

}  // namespace vistrama
