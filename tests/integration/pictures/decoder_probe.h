#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>
#include <QThreadPool>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "doubles/failure_matchers.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/pictures/picture_formats.h"

namespace vistrama::testing {

// Whether the content test of the format named `name` in the list of formats takes a
// file that starts with `head`.
inline bool Recognises(std::string_view name, const QByteArray& head) {
  for (const PictureFormat& format : PictureFormats()) {
    if (format.name == name) {
      return format.recognises(
          std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
    }
  }
  ADD_FAILURE() << "no picture format is named " << name;
  return false;
}

// A picture with some detail: left half red, right half blue, a white band across the
// top, so that a turn, a mirror or a wrong scale shows.
inline QImage MarkedPicture(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  QPainter painter(&image);
  painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
  painter.fillRect(0, 0, size.width(), size.height() / 8, Qt::white);
  painter.end();
  return image;
}

// Within what lossy compression and averaging may change.
inline void ExpectColourNear(QColor actual, QColor expected, int tolerance = 40) {
  EXPECT_NEAR(actual.red(), expected.red(), tolerance) << actual.name().toStdString();
  EXPECT_NEAR(actual.green(), expected.green(), tolerance) << actual.name().toStdString();
  EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << actual.name().toStdString();
}

// Where a picture is probed, as parts of its width and height, and the colour expected.
struct Probe {
  double across;
  double down;
  QColor colour;
};

// The colours of the marked picture: red on the left, blue on the right, white on top.
inline const std::vector<Probe> kMarkedProbes = {
    {0.25, 0.5, Qt::red}, {0.75, 0.5, Qt::blue}, {0.75, 0.03, Qt::white}};

// Three bands of red: opaque, half transparent and transparent.
inline QImage RedBands(QSize size) {
  QImage picture(size, QImage::Format_ARGB32);
  const int third = size.width() / 3;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      picture.setPixel(x, y, qRgba(255, 0, 0, x < third ? 255 : x < 2 * third ? 128 : 0));
    }
  }
  return picture;
}

// The red bands composed over the black window.
inline const std::vector<Probe> kRedBandsOverBlack = {
    {0.15, 0.5, QColor(255, 0, 0)}, {0.5, 0.5, QColor(128, 0, 0)}, {0.85, 0.5, Qt::black}};

inline void ExpectProbes(const QImage& pixels, const std::vector<Probe>& probes,
                         int tolerance = 40) {
  for (const Probe& probe : probes) {
    const int x = static_cast<int>(pixels.width() * probe.across);
    const int y = static_cast<int>(pixels.height() * probe.down);
    SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
    ExpectColourNear(pixels.pixelColor(x, y), probe.colour, tolerance);
  }
}

// A file cut short.
inline QByteArray FirstTwoThirds(const QByteArray& bytes) {
  return bytes.left(bytes.size() * 2 / 3);
}

// What a decoder is asked for a picture drawn at `drawn`: that size, never beyond the
// stored size.
inline DecodeRequest DrawnAt(QSize drawn, const DecodeOptions& options = {}) {
  return {[drawn](QSize stored) { return drawn.boundedTo(stored); }, options};
}

// Decodes `bytes`, written to a file, to `drawn` (never beyond the stored size).
inline std::optional<DecodedPicture> DecodedFrom(PictureDecoder decode, const QByteArray& bytes,
                                                 QSize drawn, const DecodeOptions& options = {}) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  file.write(bytes);
  file.flush();
  QFile reading(file.fileName());
  EXPECT_TRUE(reading.open(QIODevice::ReadOnly));
  return decode(reading, DrawnAt(drawn, options));
}

// A number from /proc/self/status, in kB.
inline std::int64_t StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  }
  return -1;
}

// How decoding went in a process of its own: the failure it raised (0 for none), the
// highest resident memory it reached, its time and the size of the pixels it gave.
struct ChildDecode {
  std::int32_t failure = -1;
  std::int64_t peakKb = 0;
  double seconds = 0;
  int wide = 0;
  int high = 0;
};

// Runs `work` in a forked child whose peak memory counts from the fork, so that one
// case's peak is not another's nor the parent's; `work` gives the size of the picture it
// made.
inline ChildDecode InChild(const std::function<QSize()>& work) {
  int channel[2];
  EXPECT_EQ(::pipe(channel), 0);
  // Only this thread lives on in the child: Qt's pool, which scales large pictures as they
  // are drawn, would hand work to threads the child does not have and wait for ever.
  QThreadPool::globalInstance()->waitForDone();
  // A library's worker that was joined may still be leaving; ThreadSanitizer refuses new
  // threads in a child forked while another thread ran.
  for (int i = 0; i < 500 && std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                           std::filesystem::directory_iterator{}) > 1;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // The parent's pages stay resident in the child and would count as its own: after a
    // few hundred tests in one process, and more so with a sanitizer's shadow memory, they
    // are more than a decode takes.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::int64_t startKb = StatusKb("VmRSS");
    ChildDecode outcome;
    const auto start = std::chrono::steady_clock::now();
    outcome.failure = FailureNumberOf([&] {
      const QSize size = work();
      outcome.wide = size.width();
      outcome.high = size.height();
    });
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peakKb = StatusKb("VmHWM") - startKb;
    const ssize_t written = ::write(channel[1], &outcome, sizeof outcome);
    ::_exit(written == sizeof outcome ? 0 : 1);
  }
  ::close(channel[1]);
  ChildDecode outcome;
  const ssize_t read = ::read(channel[0], &outcome, sizeof outcome);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(read, static_cast<ssize_t>(sizeof outcome)) << "the child ended without an answer";
  return outcome;
}

// Decodes `bytes`, written to a file, in a child of its own.
inline ChildDecode DecodedInChild(PictureDecoder decode, const QByteArray& bytes, QSize drawn) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  file.write(bytes);
  file.flush();
  // Qt names a temporary file only when its name is first asked for; asked for in the
  // child alone, the parent would not know the name and would leave the file behind.
  const QString path = file.fileName();
  return InChild([&] {
    QFile reading(path);
    reading.open(QIODevice::ReadOnly);
    const auto picture = decode(reading, DrawnAt(drawn));
    return picture ? picture->pixels.size() : QSize();
  });
}

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// The most a decode may take at its peak: about 300 MB. AddressSanitizer puts a redzone
// around every block and keeps freed ones in quarantine, so that a parse into hundreds of
// thousands of small nodes (a drawing's elements) takes several times as much under it.
inline constexpr std::int64_t kMostPeakKb =
    kUnderAddressSanitizer ? std::int64_t{1} << 20 : std::int64_t{300} << 10;

// A hostile file gives Invalid picture or a picture, without going past about 300 MB.
inline void ExpectBombDefused(PictureDecoder decode, const QByteArray& bytes, const char* name) {
  const ChildDecode outcome = DecodedInChild(decode, bytes, QSize(1920, 1440));
  std::printf("%s (%lld bytes): failure %d, %dx%d, peak %lld MB, %.3f s\n", name,
              static_cast<long long>(bytes.size()), outcome.failure, outcome.wide, outcome.high,
              static_cast<long long>(outcome.peakKb / 1024), outcome.seconds);
  EXPECT_TRUE(outcome.failure == 0 || outcome.failure == NumberOf(FailureNumber::InvalidPicture))
      << outcome.failure;
  EXPECT_LT(outcome.peakKb, kMostPeakKb);
}

// One row of a decoder's table of damaged or hostile files.
struct FileCase {
  const char* name;
  std::function<QByteArray()> file;
};

inline void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.name;
}

// The decoder refuses the file as Invalid picture.
inline void ExpectInvalidPicture(PictureDecoder decode, const QByteArray& file,
                                 const DecodeOptions& options = {}) {
  EXPECT_EQ(FailureNumberOf([&] {
              DecodedFrom(decode, file, {800, 600}, options);
            }),
            NumberOf(FailureNumber::InvalidPicture));
}

// One row of a decoder's table of pictures: a file, the size asked for, and what comes
// back.
struct DecodeCase {
  const char* name;
  std::function<QByteArray()> file;
  QSize drawn;
  QSize stored;
  QSize pixels;
  std::vector<Probe> probes;
};

inline void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.name;
}

// The decoder gives the row's stored size, and 32-bit pixels at the row's size with the
// row's colours.
inline void ExpectDecodedAsInRow(PictureDecoder decode, const DecodeCase& c) {
  const auto picture = DecodedFrom(decode, c.file(), c.drawn);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->stored, c.stored);
  ASSERT_EQ(picture->pixels.size(), c.pixels);
  EXPECT_EQ(picture->pixels.format(), QImage::Format_RGB32);
  ExpectProbes(picture->pixels, c.probes);
}

}  // namespace vistrama::testing
