#include "platform/pictures/png/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "doubles/failure_matchers.h"
#include "integration/pictures/decoder_probe.h"
#include "platform/host_paths.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_picture_loader.h"

namespace vistrama {
namespace {

using testing::ExpectColourNear;
using testing::FailureNumberOf;
using testing::NumberOf;

const QSize kScreen(800, 600);

QByteArray Encoded(const QImage& image) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  EXPECT_TRUE(writer.write(image));
  return buffer.data();
}

QByteArray MarkedPng(QSize size) {
  return Encoded(testing::MarkedPicture(size).convertToFormat(QImage::Format_RGB32));
}

QByteArray BigEndian32(std::uint32_t value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

std::uint32_t Crc32(const QByteArray& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

// A chunk of a PNG: its length, its type and body, and their checksum.
QByteArray PngChunk(const char* type, const QByteArray& body) {
  const QByteArray typed = QByteArray(type) + body;
  return BigEndian32(static_cast<std::uint32_t>(body.size())) + typed + BigEndian32(Crc32(typed));
}

QByteArray IhdrBody(std::uint32_t width, std::uint32_t height, char depth, char colourType) {
  return BigEndian32(width) + BigEndian32(height) + QByteArray(1, depth) +
         QByteArray(1, colourType) + QByteArray(3, '\0');
}

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

// A PNG that ends after its header chunk.
QByteArray PngHeader(std::uint32_t width, std::uint32_t height, char colourType) {
  return kSignature + PngChunk("IHDR", IhdrBody(width, height, 8, colourType));
}

// Where each chunk of `png` begins, from the header on.
std::vector<qsizetype> ChunkStarts(const QByteArray& png) {
  std::vector<qsizetype> starts;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    starts.push_back(at);
    at += 12 + qFromBigEndian<std::uint32_t>(png.constData() + at);
  }
  return starts;
}

std::vector<qsizetype> IdatStarts(const QByteArray& png) {
  std::vector<qsizetype> idats;
  for (const qsizetype at : ChunkStarts(png)) {
    if (png.mid(at + 4, 4) == "IDAT") idats.push_back(at);
  }
  return idats;
}

// The chunk at `at` with its body changed by `change` and its checksum made right again.
QByteArray WithChunkChanged(const QByteArray& png, qsizetype at,
                            const std::function<void(QByteArray&)>& change) {
  const auto length = static_cast<qsizetype>(qFromBigEndian<std::uint32_t>(png.constData() + at));
  QByteArray body = png.mid(at + 8, length);
  change(body);
  return png.left(at) + PngChunk(png.mid(at + 4, 4).constData(), body) + png.mid(at + 12 + length);
}

// The PNG with its picture data cut into chunks of one byte each: thirteen bytes of file
// for every byte of data.
QByteArray InOneByteChunks(const QByteArray& png) {
  const std::vector<qsizetype> idats = IdatStarts(png);
  QByteArray data;
  for (const qsizetype at : idats) {
    data += png.mid(at + 8, qFromBigEndian<std::uint32_t>(png.constData() + at));
  }
  std::vector<QByteArray> chunkOf;
  for (int byte = 0; byte < 256; ++byte) {
    chunkOf.push_back(PngChunk("IDAT", QByteArray(1, static_cast<char>(byte))));
  }
  QByteArray cut = png.left(idats.front());
  cut.reserve(png.size() + data.size() * 13);
  for (const char byte : data) cut += chunkOf[static_cast<unsigned char>(byte)];
  const qsizetype last = idats.back();
  return cut + png.mid(last + 12 + qFromBigEndian<std::uint32_t>(png.constData() + last));
}

// A grey picture of 1000 x 1000 whose data, stored without compression, comes in a
// million chunks of one byte: 13 MB of file.
QByteArray MillionChunkPng() {
  const int side = 1000;
  QByteArray rows;
  for (int y = 0; y < side; ++y) {
    rows += '\0';
    for (int x = 0; x < side; ++x) rows += static_cast<char>(x < side / 2 ? 0x40 : 0xC0);
  }
  return InOneByteChunks(kSignature +
                         PngChunk("IHDR", IhdrBody(side, side, 8, PNG_COLOR_TYPE_GRAY)) +
                         PngChunk("IDAT", qCompress(rows, 0).mid(4)) + PngChunk("IEND", {}));
}

// The picture as an 8-bit PNG of the given colour type (grey takes the red channel),
// plain or interlaced, as libpng writes it.
QByteArray LibpngEncoded(const QImage& picture, int colourType, int interlace);

// What a PNG holds: its size, bit depth, colour type and interlacing.
struct PngKind {
  const char* name;
  QSize size;
  int depth;
  int colourType;
  int interlace;
};

void PrintTo(const PngKind& kind, std::ostream* out) {
  *out << kind.name;
}

// A libpng writer that appends what it writes to `bytes`.
png_structp PngWriterInto(QByteArray& bytes, png_infop& info) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp writer, png_bytep data, png_size_t length) {
        static_cast<QByteArray*>(png_get_io_ptr(writer))
            ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
      },
      nullptr);
  return png;
}

// A PNG of noise in its own samples, whatever their depth (a palette of as many random
// colours as the depth can index, each with its own transparency), so that any byte in
// the wrong place, of any row of any pass, changes the picture. libpng writes its data
// in IDAT chunks of 8 KiB.
QByteArray NoisePng(const PngKind& kind, quint32 seed = 5) {
  QRandomGenerator noise(seed);
  const int channels = kind.colourType == PNG_COLOR_TYPE_PALETTE ? 1
                       : kind.colourType == PNG_COLOR_TYPE_GRAY  ? 1
                       : kind.colourType == PNG_COLOR_TYPE_GA    ? 2
                       : kind.colourType == PNG_COLOR_TYPE_RGB   ? 3
                                                                 : 4;
  const auto rowBytes = static_cast<size_t>((kind.size.width() * channels * kind.depth + 7) / 8);
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(kind.size.height()),
                                          std::vector<png_byte>(rowBytes));
  for (auto& row : rows) {
    for (png_byte& sample : row) sample = static_cast<png_byte>(noise.bounded(256));
  }
  QByteArray bytes;
  png_infop info = nullptr;
  png_structp png = PngWriterInto(bytes, info);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(kind.size.width()),
               static_cast<png_uint_32>(kind.size.height()), kind.depth, kind.colourType,
               kind.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette(size_t{1} << std::min(kind.depth, 8));
  std::vector<png_byte> opacity(palette.size());
  if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (size_t i = 0; i < palette.size(); ++i) {
      palette[i] = {static_cast<png_byte>(noise.bounded(256)),
                    static_cast<png_byte>(noise.bounded(256)),
                    static_cast<png_byte>(noise.bounded(256))};
      opacity[i] = static_cast<png_byte>(noise.bounded(256));
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_tRNS(png, info, opacity.data(), static_cast<int>(opacity.size()), nullptr);
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

const PngInflation kApart[] = {PngInflation::kRing, PngInflation::kWhole, PngInflation::kFastest};

const char* NameOf(PngInflation inflation) {
  switch (inflation) {
    case PngInflation::kFastest:
      return "fastest";
    case PngInflation::kLibpngAlone:
      return "libpng alone";
    case PngInflation::kRing:
      return "ring";
    case PngInflation::kWhole:
      return "whole";
  }
  return "?";
}

// The picture decoded from `bytes` at `drawn` (at most its stored size), its data
// inflated the given way.
std::optional<DecodedPicture> Decoded(const QByteArray& bytes, QSize drawn, PngInflation inflation,
                                      int threads = 2) {
  QBuffer file;
  file.setData(bytes);
  file.open(QIODevice::ReadOnly);
  return DecodePng(file, testing::DrawnAt(drawn, {.threads = threads, .pngInflation = inflation}));
}

class PngInflationTest : public ::testing::TestWithParam<PngKind> {};

// Every way of inflating gives libpng's own pixels, bit for bit, at the stored size and
// scaled down.
TEST_P(PngInflationTest, GivesThePixelsOfLibpngAlone) {
  const PngKind& kind = GetParam();
  const QByteArray png = NoisePng(kind);
  for (const QSize drawn : {kind.size, (kind.size * 2 / 3).expandedTo({1, 1})}) {
    const auto alone = Decoded(png, drawn, PngInflation::kLibpngAlone);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(alone->report.pngInflation, PngInflation::kLibpngAlone);
    for (const PngInflation inflation : kApart) {
      SCOPED_TRACE(::testing::Message()
                   << NameOf(inflation) << " at " << drawn.width() << "x" << drawn.height());
      const auto apart = Decoded(png, drawn, inflation);
      ASSERT_TRUE(apart.has_value());
      if (inflation != PngInflation::kFastest) {
        EXPECT_EQ(apart->report.pngInflation, inflation) << "another way was taken";
      }
      EXPECT_EQ(apart->stored, kind.size);
      EXPECT_TRUE(apart->pixels == alone->pixels);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngInflationTest,
    ::testing::Values(
        PngKind{"rgb", {997, 601}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE},
        PngKind{"rgb_past_the_ring", {2400, 1801}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE},
        PngKind{"rgba", {640, 479}, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE},
        PngKind{"palette", {513, 387}, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE},
        PngKind{"palette_of_4", {333, 201}, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE},
        PngKind{"grey_1_bit", {1001, 3}, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE},
        PngKind{"grey_16_bit", {301, 299}, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE},
        PngKind{"grey_alpha", {100, 1300}, 8, PNG_COLOR_TYPE_GA, PNG_INTERLACE_NONE},
        PngKind{"rgb_16_bit", {257, 255}, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE},
        PngKind{"rgba_16_bit", {255, 257}, 16, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE},
        PngKind{"interlaced_rgb", {1601, 1201}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7},
        PngKind{"interlaced_rgba_16_bit", {333, 201}, 16, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7},
        PngKind{"interlaced_palette_of_16", {7, 5}, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_ADAM7},
        PngKind{"interlaced_grey_2_bit", {3, 1000}, 2, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7},
        PngKind{"one_pixel", {1, 1}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7},
        PngKind{"one_row", {1700, 1}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE},
        PngKind{"one_column", {1, 1300}, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE}),
    [](const auto& info) { return std::string(info.param.name); });

// The fastest way inflates a small picture's data whole, and a large one's on a second
// thread beside libpng where the machine has a second core; allowed one thread, it
// inflates the large one whole on a machine of one core, and on a larger machine, where
// other decodes run beside it, lets libpng inflate it as it reads.
TEST(PngFastestTest, TakesASecondThreadOnlyForALargePictureThatMayHaveIt) {
  const QByteArray small =
      NoisePng({"small", {400, 300}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE});
  const QByteArray large =
      NoisePng({"large", {2400, 1801}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE});
  const auto reportOf = [](const QByteArray& png, int threads) {
    const auto decoded = Decoded(png, kScreen, PngInflation::kFastest, threads);
    return decoded ? decoded->report : DecodeReport{};
  };
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads allowed");
    const DecodeReport report = reportOf(small, threads);
    EXPECT_EQ(report.pngInflation, PngInflation::kWhole);
    EXPECT_EQ(report.threads, 1);
  }
  const DecodeReport alone = reportOf(large, 1);
  EXPECT_EQ(alone.pngInflation, std::thread::hardware_concurrency() > 1 ? PngInflation::kLibpngAlone
                                                                        : PngInflation::kWhole);
  EXPECT_EQ(alone.threads, 1);
  if (std::thread::hardware_concurrency() > 1) {
    const DecodeReport beside = reportOf(large, 2);
    EXPECT_EQ(beside.pngInflation, PngInflation::kRing);
    EXPECT_EQ(beside.threads, 2);
  }
}

const PngKind kDamageBase{"base", {400, 300}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE};

// A picture whose third row has a filter type that does not exist, in one IDAT chunk,
// large enough to fill the ring many times over.
QByteArray WithUnknownFilter() {
  const QSize size(3000, 2000);
  const auto rowBytes = static_cast<size_t>(size.width()) * 3 + 1;
  QByteArray filtered(static_cast<qsizetype>(rowBytes) * size.height(), '\0');
  filtered[static_cast<qsizetype>(rowBytes * 2)] = 9;
  QByteArray compressed(static_cast<qsizetype>(compressBound(static_cast<uLong>(filtered.size()))),
                        '\0');
  auto length = static_cast<uLongf>(compressed.size());
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
            reinterpret_cast<const Bytef*>(filtered.constData()),
            static_cast<uLong>(filtered.size()), 1);
  compressed.resize(static_cast<qsizetype>(length));
  return kSignature + PngChunk("IHDR", IhdrBody(3000, 2000, 8, PNG_COLOR_TYPE_RGB)) +
         PngChunk("IDAT", compressed) + PngChunk("IEND", {});
}

// The picture with its zlib header made of these two bytes.
QByteArray WithZlibHeader(const QByteArray& png, char first, char second) {
  return WithChunkChanged(png, IdatStarts(png).front(), [&](QByteArray& body) {
    body[0] = first;
    body[1] = second;
  });
}

struct DamageCase {
  const char* name;
  std::function<QByteArray(const QByteArray& png)> damage;
  bool refused;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class PngDamageTest : public ::testing::TestWithParam<DamageCase> {};

// A damaged file is refused, or shown, exactly as libpng alone does, however its data is
// inflated.
TEST_P(PngDamageTest, EndsAsWithLibpngAlone) {
  const QByteArray png = GetParam().damage(NoisePng(kDamageBase));
  std::optional<DecodedPicture> alone;
  const std::int32_t aloneFailure =
      FailureNumberOf([&] { alone = Decoded(png, kDamageBase.size, PngInflation::kLibpngAlone); });
  EXPECT_EQ(aloneFailure, GetParam().refused ? NumberOf(FailureNumber::InvalidPicture) : 0);
  for (const PngInflation inflation : kApart) {
    SCOPED_TRACE(NameOf(inflation));
    std::optional<DecodedPicture> apart;
    EXPECT_EQ(FailureNumberOf([&] { apart = Decoded(png, kDamageBase.size, inflation); }),
              aloneFailure);
    if (alone && apart) {
      EXPECT_TRUE(apart->pixels == alone->pixels);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngDamageTest,
    ::testing::Values(
        DamageCase{"bad_crc_in_a_middle_idat",
                   [](QByteArray png) {
                     const qsizetype at = IdatStarts(png)[IdatStarts(png).size() / 2];
                     png[at + 20] = static_cast<char>(png[at + 20] ^ 0x55);
                     return png;
                   },
                   true},
        DamageCase{"bad_crc_in_the_last_idat",
                   [](QByteArray png) {
                     const qsizetype at = IdatStarts(png).back();
                     png[at + 9] = static_cast<char>(png[at + 9] ^ 0x01);
                     return png;
                   },
                   true},
        DamageCase{"bad_crc_in_the_header",
                   [](QByteArray png) {
                     png[29] = static_cast<char>(png[29] ^ 0x01);
                     return png;
                   },
                   true},
        DamageCase{"cut_in_the_data",
                   [](const QByteArray& png) { return testing::FirstTwoThirds(png); }, true},
        DamageCase{"without_its_end_chunk", [](const QByteArray& png) { return png.chopped(12); },
                   true},
        DamageCase{"bad_zlib_header",
                   [](const QByteArray& png) {
                     return WithChunkChanged(png, IdatStarts(png).front(),
                                             [](QByteArray& body) { body[1] = '\0'; });
                   },
                   true},
        // Headers whose own check holds: one asks for a preset dictionary, one for a
        // window over 32 KiB.
        DamageCase{"zlib_header_asking_a_dictionary",
                   [](const QByteArray& png) { return WithZlibHeader(png, '\x78', '\x20'); }, true},
        DamageCase{"zlib_window_over_32_kib",
                   [](const QByteArray& png) { return WithZlibHeader(png, '\x88', '\x1C'); }, true},
        DamageCase{"too_few_rows",
                   [](const QByteArray& png) {
                     return WithChunkChanged(png, 8, [](QByteArray& body) {
                       qToBigEndian<std::uint32_t>(305, body.data() + 4);
                     });
                   },
                   true},
        DamageCase{"idat_longer_than_any_chunk",
                   [](QByteArray png) {
                     qToBigEndian<std::uint32_t>(0x80000000u, png.data() + IdatStarts(png)[1]);
                     return png;
                   },
                   true},
        DamageCase{"unknown_filter_in_a_large_picture",
                   [](const QByteArray&) { return WithUnknownFilter(); }, true},
        DamageCase{"bad_adler32_in_the_last_idat",
                   [](const QByteArray& png) {
                     return WithChunkChanged(png, IdatStarts(png).back(), [](QByteArray& body) {
                       body[body.size() - 1] = static_cast<char>(body[body.size() - 1] ^ 0x01);
                     });
                   },
                   true},
        // libpng stops reading the stream once it has every row.
        DamageCase{"rows_to_spare",
                   [](const QByteArray& png) {
                     return WithChunkChanged(png, 8, [](QByteArray& body) {
                       qToBigEndian<std::uint32_t>(293, body.data() + 4);
                     });
                   },
                   false},
        DamageCase{"data_in_one_byte_chunks", InOneByteChunks, false},
        DamageCase{"a_text_chunk_with_a_bad_crc",
                   [](const QByteArray& png) {
                     QByteArray text = PngChunk("tEXt", QByteArray("Comment\0hello", 13));
                     text[text.size() - 1] = static_cast<char>(text[text.size() - 1] ^ 0x01);
                     return png.left(33) + text + png.mid(33);
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// A stream whose checksum is wrong is damaged, also where the checksum comes in a chunk
// of its own, which libpng alone would not have read by its last row.
TEST(PngChecksumTest, RefusesABadChecksumInAChunkOfItsOwn) {
  const QByteArray png = NoisePng(kDamageBase);
  const qsizetype last = IdatStarts(png).back();
  const auto length = static_cast<qsizetype>(qFromBigEndian<std::uint32_t>(png.constData() + last));
  QByteArray checksum = png.mid(last + 8 + length - 4, 4);
  checksum[3] = static_cast<char>(checksum[3] ^ 0x01);
  const QByteArray split = png.left(last) + PngChunk("IDAT", png.mid(last + 8, length - 4)) +
                           PngChunk("IDAT", checksum) + png.mid(last + 12 + length);
  for (const PngInflation inflation : kApart) {
    SCOPED_TRACE(NameOf(inflation));
    EXPECT_EQ(FailureNumberOf([&] { Decoded(split, kDamageBase.size, inflation); }),
              NumberOf(FailureNumber::InvalidPicture));
  }
}

// A file that fails to read part-way, as a disk that goes away would: reading past
// `failAt` throws.
class FailingDevice : public QIODevice {
 public:
  FailingDevice(QByteArray bytes, qint64 failAt) : bytes_(std::move(bytes)), failAt_(failAt) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return bytes_.size(); }

 protected:
  qint64 readData(char* data, qint64 most) override {
    if (pos() + most > failAt_) throw std::runtime_error("the disk went away");
    const qint64 count = std::min(most, bytes_.size() - pos());
    std::memcpy(data, bytes_.constData() + pos(), static_cast<size_t>(count));
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 failAt_;
};

// An exception while the data is read, on whichever thread reads it, comes out of the
// decoder on the caller's thread as it was.
TEST(PngCarriedTest, RaisesTheReadersExceptionOnTheCallersThread) {
  const QByteArray png = NoisePng({"rgb", {600, 400}, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE});
  for (const PngInflation inflation : kApart) {
    SCOPED_TRACE(NameOf(inflation));
    FailingDevice file(png, png.size() / 2);
    EXPECT_THROW(
        DecodePng(file, {[](QSize stored) { return stored; }, {.pngInflation = inflation}}),
        std::runtime_error);
  }
}

// A decoder that stops early leaves no thread waiting for it: the run ends in a child
// with a deadline, which fails the test rather than hangs it.
TEST(PngCarriedTest, StopsItsThreadWhenLibpngStopsEarly) {
  const QByteArray png = WithUnknownFilter();
  const testing::ChildDecode outcome = testing::InChild([&] {
    ::alarm(60);
    for (int round = 0; round < 20; ++round) Decoded(png, {800, 600}, PngInflation::kRing);
    return QSize();
  });
  EXPECT_EQ(outcome.failure, NumberOf(FailureNumber::InvalidPicture));
}

// A picture file written into a folder of the test's own, loaded through the loader.
class PngLoaderTest : public ::testing::Test {
 public:
  std::shared_ptr<const QtPicture> Load(const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QtPictureLoader loader(kScreen);
    auto picture = std::dynamic_pointer_cast<const QtPicture>(
        loader.LoadPicture(ToWindowsView(folder.filePath(name).toStdString())));
    EXPECT_NE(picture, nullptr);
    return picture;
  }

  QTemporaryDir folder;
};

struct InterlacedCase {
  const char* name;
  QSize stored;
  int colourType;
};

void PrintTo(const InterlacedCase& c, std::ostream* out) {
  *out << c.name;
}

class InterlacedPngTest : public PngLoaderTest,
                          public ::testing::WithParamInterface<InterlacedCase> {};

// Noise, so that a row in the wrong place or a pass left out changes the result: an
// interlaced picture comes out exactly as the same picture stored plainly.
TEST_P(InterlacedPngTest, DecodesAsThePlainPicture) {
  const InterlacedCase& c = GetParam();
  QImage stored(c.stored, QImage::Format_ARGB32);
  QRandomGenerator noise(7);
  for (int y = 0; y < stored.height(); ++y) {
    auto* row = reinterpret_cast<quint32*>(stored.scanLine(y));
    for (int x = 0; x < stored.width(); ++x) row[x] = noise.generate();
  }
  const auto interlaced =
      Load("interlaced.png", LibpngEncoded(stored, c.colourType, PNG_INTERLACE_ADAM7));
  const auto plain = Load("plain.png", LibpngEncoded(stored, c.colourType, PNG_INTERLACE_NONE));
  ASSERT_EQ(interlaced->Pixels().size(), plain->Pixels().size());
  EXPECT_TRUE(interlaced->Pixels() == plain->Pixels());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, InterlacedPngTest,
    ::testing::Values(InterlacedCase{"scaled_odd_height", {1601, 1201}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"scaled_even_height", {2400, 1800}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"scaled_with_alpha", {999, 1501}, PNG_COLOR_TYPE_RGBA},
                      InterlacedCase{"direct_with_alpha", {333, 201}, PNG_COLOR_TYPE_RGBA},
                      InterlacedCase{"one_row", {1700, 1}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"one_column", {1, 1300}, PNG_COLOR_TYPE_RGB},
                      InterlacedCase{"one_pixel", {1, 1}, PNG_COLOR_TYPE_RGB}),
    [](const auto& info) { return std::string(info.param.name); });

struct TransparentCase {
  const char* name;
  std::function<QByteArray(const QImage&)> encode;
};

void PrintTo(const TransparentCase& c, std::ostream* out) {
  *out << c.name;
}

class TransparentPngTest : public PngLoaderTest,
                           public ::testing::WithParamInterface<TransparentCase> {};

// Half-transparent white over the black window is mid grey, in opaque 32-bit pixels
// however the PNG holds its transparency.
TEST_P(TransparentPngTest, ComposesOverBlack) {
  QImage stored(1600, 1200, QImage::Format_ARGB32);
  stored.fill(qRgba(255, 255, 255, 128));
  const auto picture = Load("clear.png", GetParam().encode(stored));
  const QImage& pixels = picture->Pixels();
  ASSERT_EQ(pixels.size(), QSize(800, 600));
  EXPECT_EQ(pixels.format(), QImage::Format_RGB32);
  ExpectColourNear(pixels.pixelColor(400, 300), QColor(128, 128, 128));
  EXPECT_NEAR(pixels.pixelColor(400, 300).red(), 128, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransparentPngTest,
    ::testing::Values(
        TransparentCase{"rgba", [](const QImage& p) { return Encoded(p); }},
        TransparentCase{
            "rgba_16_bit",
            [](const QImage& p) { return Encoded(p.convertToFormat(QImage::Format_RGBA64)); }},
        TransparentCase{"palette_with_transparency",
                        [](const QImage& p) {
                          return Encoded(p.convertToFormat(QImage::Format_Indexed8,
                                                           QList<QRgb>{qRgba(255, 255, 255, 128)}));
                        }},
        TransparentCase{"grey_with_alpha",
                        [](const QImage& p) {
                          return LibpngEncoded(p, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE);
                        }},
        TransparentCase{"interlaced_rgba",
                        [](const QImage& p) {
                          return LibpngEncoded(p, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// The marked PNG of 64 x 48 with `count` compressed text chunks of a kind after its
// header, each inflating to `inflated` zero bytes.
QByteArray PngWithTextFlood(const char* type, int count, int inflated) {
  const QByteArray png = MarkedPng({64, 48});
  // qCompress puts the inflated length in front of the zlib stream.
  const QByteArray text = qCompress(QByteArray(inflated, '\0'), 9).mid(4);
  const QByteArray fields = std::string(type) == "zTXt" ? QByteArray("Comment\0\0", 9)
                                                        : QByteArray("Comment\0\1\0\0\0", 12);
  const qsizetype afterHeader = 8 + 25;
  return png.left(afterHeader) + PngChunk(type, fields + text).repeated(count) +
         png.mid(afterHeader);
}

// The picture comes out of every file here, on every way of inflating, within this
// deadline: far above the fraction of a second the slowest takes, on a busy machine under
// a sanitizer too, yet short of what a cost as large as a read buffer for each of a
// million chunks would take.
constexpr unsigned kHostileDeadlineSeconds = 20;

const PngInflation kEveryWay[] = {PngInflation::kLibpngAlone, PngInflation::kRing,
                                  PngInflation::kWhole, PngInflation::kFastest};

// Decodes `bytes` in a child of its own, its data inflated the given way; the child is
// ended by SIGALRM at the deadline, and so gives no answer.
testing::ChildDecode DecodedInChildWithin(const QByteArray& bytes, PngInflation inflation,
                                          unsigned seconds) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  file.write(bytes);
  file.flush();
  const QString path = file.fileName();
  return testing::InChild([&] {
    ::alarm(seconds);
    QFile reading(path);
    reading.open(QIODevice::ReadOnly);
    const auto picture = DecodePng(reading, testing::DrawnAt(kScreen, {.pngInflation = inflation}));
    return picture ? picture->pixels.size() : QSize();
  });
}

struct HostileCase {
  const char* name;
  std::function<QByteArray()> file;
  QSize shown;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

class PngHostileTest : public ::testing::TestWithParam<HostileCase> {};

// What a file carries besides its pixels, and how finely it cuts its picture data into
// chunks, cost neither memory nor time beyond their bytes: the picture comes out in a
// fraction of what the side data would take to keep or inflate, however it is inflated.
TEST_P(PngHostileTest, ShowsThePictureWithinMemory) {
  const QByteArray bytes = GetParam().file();
  for (const PngInflation inflation : kEveryWay) {
    SCOPED_TRACE(NameOf(inflation));
    const testing::ChildDecode outcome =
        DecodedInChildWithin(bytes, inflation, kHostileDeadlineSeconds);
    std::printf("%s, %s (%lld bytes): failure %d, %dx%d, peak %lld MB, %.3f s\n", GetParam().name,
                NameOf(inflation), static_cast<long long>(bytes.size()), outcome.failure,
                outcome.wide, outcome.high, static_cast<long long>(outcome.peakKb / 1024),
                outcome.seconds);
    EXPECT_EQ(outcome.failure, 0) << "no answer within " << kHostileDeadlineSeconds << " s";
    EXPECT_EQ(QSize(outcome.wide, outcome.high), GetParam().shown);
    EXPECT_LT(outcome.peakKb, 300 * 1024);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngHostileTest,
    ::testing::Values(HostileCase{"ztxt_900_chunks_of_7900000_bytes",
                                  [] { return PngWithTextFlood("zTXt", 900, 7900000); },
                                  {64, 48}},
                      HostileCase{"itxt_100_chunks_of_7900000_bytes",
                                  [] { return PngWithTextFlood("iTXt", 100, 7900000); },
                                  {64, 48}},
                      HostileCase{"a_million_one_byte_idat_chunks", MillionChunkPng, kScreen}),
    [](const auto& info) { return std::string(info.param.name); });

// A grey PNG of the given size, every pixel 0x80.
QByteArray GreyPng(std::uint32_t width, std::uint32_t height) {
  QByteArray row(static_cast<qsizetype>(width) + 1, '\x80');
  row[0] = '\0';
  return kSignature + PngChunk("IHDR", IhdrBody(width, height, 8, PNG_COLOR_TYPE_GRAY)) +
         PngChunk("IDAT", qCompress(row.repeated(height), 9).mid(4)) + PngChunk("IEND", {});
}

struct SideCase {
  const char* name;
  QSize stored;
  bool shown;
};

void PrintTo(const SideCase& c, std::ostream* out) {
  *out << c.name;
}

class PngSideTest : public ::testing::TestWithParam<SideCase> {};

// A side of up to 2^20 pixels is shown, past libpng's own default of a million, and one
// longer is refused, however the data is inflated.
TEST_P(PngSideTest, ShowsASideUpToTheLimit) {
  const SideCase& c = GetParam();
  const QByteArray png = GreyPng(static_cast<std::uint32_t>(c.stored.width()),
                                 static_cast<std::uint32_t>(c.stored.height()));
  for (const PngInflation inflation : kEveryWay) {
    SCOPED_TRACE(NameOf(inflation));
    std::optional<DecodedPicture> decoded;
    const std::int32_t failure =
        FailureNumberOf([&] { decoded = Decoded(png, kScreen, inflation); });
    if (!c.shown) {
      EXPECT_EQ(failure, NumberOf(FailureNumber::InvalidPicture));
      continue;
    }
    ASSERT_EQ(failure, 0);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->stored, c.stored);
    ASSERT_EQ(decoded->pixels.size(), kScreen.boundedTo(c.stored));
    ExpectColourNear(decoded->pixels.pixelColor(0, 0), QColor(0x80, 0x80, 0x80), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngSideTest,
                         ::testing::Values(SideCase{"widest", {1 << 20, 1}, true},
                                           SideCase{"tallest", {1, 1 << 20}, true},
                                           SideCase{"wider", {(1 << 20) + 1, 1}, false},
                                           SideCase{"taller", {1, (1 << 20) + 1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class PngFailureTest : public ::testing::TestWithParam<testing::FileCase> {};

TEST_P(PngFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodePng, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngFailureTest,
    ::testing::Values(testing::FileCase{"truncated",
                                        [] {
                                          return testing::FirstTwoThirds(MarkedPng({320, 240}));
                                        }},
                      testing::FileCase{"damaged_data",
                                        [] {
                                          // One byte of the data changed, which its checksum gives
                                          // away.
                                          QByteArray png = MarkedPng({320, 240});
                                          const qsizetype data = png.indexOf("IDAT") + 4;
                                          png[data + 10] = static_cast<char>(png[data + 10] ^ 0x55);
                                          return png;
                                        }},
                      testing::FileCase{"huge_header", [] { return PngHeader(50000, 50000, 2); }},
                      testing::FileCase{"huge_grey_header",
                                        [] { return PngHeader(50000, 50000, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

QByteArray LibpngEncoded(const QImage& picture, int colourType, int interlace) {
  const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  std::vector<std::vector<png_byte>> pixels(static_cast<size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      std::vector<png_byte>& row = pixels[static_cast<size_t>(y)];
      if (grey) {
        row.push_back(static_cast<png_byte>(qRed(pixel)));
      } else {
        row.insert(row.end(),
                   {static_cast<png_byte>(qRed(pixel)), static_cast<png_byte>(qGreen(pixel)),
                    static_cast<png_byte>(qBlue(pixel))});
      }
      if (alpha) row.push_back(static_cast<png_byte>(qAlpha(pixel)));
    }
  }
  QByteArray bytes;
  png_infop info = nullptr;
  png_structp png = PngWriterInto(bytes, info);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
               static_cast<png_uint_32>(picture.height()), 8, colourType, interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows;
  for (std::vector<png_byte>& row : pixels) rows.push_back(row.data());
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace
}  // namespace vistrama
