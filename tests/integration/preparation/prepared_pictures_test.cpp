#include "platform/common/prepared_pictures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "doubles/failure_matchers.h"
#include "doubles/scratch_folder.h"
#include "integration/preparation/gated_source.h"
#include "platform/host_paths.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_picture_loader.h"
#include "runtime/failure.h"

namespace vistrama {
namespace {

using namespace std::chrono_literals;
using testing::NumberOf;

const QSize kScreen(800, 600);
constexpr auto kSettled = 30s;

// What a load gives: the colour of the picture's middle, or the failure it raised.
struct Outcome {
  std::optional<QRgb> colour;
  std::optional<std::int32_t> failure;

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  if (outcome.failure) {
    *os << "failure " << *outcome.failure;
  } else {
    *os << "colour " << std::hex << outcome.colour.value_or(0);
  }
}

const QImage& PixelsOf(const std::shared_ptr<const Picture>& picture) {
  return dynamic_cast<const QtPicture&>(*picture).Pixels();
}

Outcome OutcomeOf(const std::function<std::shared_ptr<const Picture>()>& load) {
  try {
    const std::shared_ptr<const Picture> picture = load();
    const QImage& pixels = PixelsOf(picture);
    return {pixels.pixel(pixels.width() / 2, pixels.height() / 2), std::nullopt};
  } catch (const Failure& failure) {
    return {std::nullopt, failure.Number()};
  }
}

// BMP: the same size and colour depth give the same file size, so that only the
// modification time tells a picture written again in place from the one before.
void WritePicture(const std::string& hostPath, QColor colour, QSize size = QSize(1600, 1200)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(hostPath), "BMP")) << hostPath;
}

// Sets the file's modification time a day back: a file written again within the same
// tick of the file system's clock would otherwise keep its time.
void Age(const std::string& hostPath) {
  const timespec times[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0);
}

class PreparedPicturesTest : public ::testing::Test {
 protected:
  testing::ScratchFolder folder;
  QtPictureLoader decoder{kScreen};

  // The show's path of a picture in the scratch folder, and the host path it stands for.
  std::string ShowPath(const std::string& name) { return ToWindowsView(HostPath(name)); }
  std::string HostPath(const std::string& name) { return folder.Path() + "/" + name; }
};

// What happens to a picture's file after it was prepared.
struct ChangeCase {
  const char* name;
  std::function<void(const std::string& hostPath)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class ChangedFileTest : public PreparedPicturesTest,
                        public ::testing::WithParamInterface<ChangeCase> {};

// The picture the show reaches is the file as it is then, shown or reported as a fresh
// load shows or reports it: never the pixels prepared from the file before.
TEST_P(ChangedFileTest, ReachedPictureIsTheFileAsItIsThen) {
  WritePicture(HostPath("p1.bmp"), Qt::red);
  WritePicture(HostPath("p2.bmp"), Qt::red);
  Age(HostPath("p2.bmp"));
  PreparedPictures prepared(decoder, 2);
  prepared.LoadPicture(ShowPath("p1.bmp"));
  prepared.ExpectPictures({ShowPath("p2.bmp")});
  ASSERT_TRUE(prepared.WaitUntilSettled(kSettled));
  ASSERT_EQ(prepared.KeptCount(), 1);

  GetParam().change(HostPath("p2.bmp"));

  const Outcome fresh = OutcomeOf([&] { return decoder.LoadPicture(ShowPath("p2.bmp")); });
  EXPECT_NE(fresh.colour, std::optional<QRgb>(qRgb(255, 0, 0)));
  EXPECT_EQ(OutcomeOf([&] { return prepared.LoadPicture(ShowPath("p2.bmp")); }), fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileTest,
    ::testing::Values(
        ChangeCase{"replaced by another file",
                   [](const std::string& path) {
                     WritePicture(path + ".new", Qt::green);
                     std::filesystem::rename(path + ".new", path);
                   }},
        ChangeCase{"written again in place, the same size",
                   [](const std::string& path) { WritePicture(path, Qt::green); }},
        ChangeCase{"truncated",
                   [](const std::string& path) { std::filesystem::resize_file(path, 4000); }},
        ChangeCase{"removed", [](const std::string& path) { std::filesystem::remove(path); }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each picture is read once: the next one ahead, and the one just left is kept.
TEST_F(PreparedPicturesTest, UnchangedFileIsGivenAsPrepared) {
  WritePicture(HostPath("p1.bmp"), Qt::red);
  WritePicture(HostPath("p2.bmp"), Qt::green);
  testing::GatedSource counted(decoder);
  counted.Open();
  PreparedPictures prepared(counted, 2);
  const auto first = prepared.LoadPicture(ShowPath("p1.bmp"));
  prepared.ExpectPictures({ShowPath("p2.bmp")});
  ASSERT_TRUE(prepared.WaitUntilSettled(kSettled));
  const auto second = prepared.LoadPicture(ShowPath("p2.bmp"));
  prepared.ExpectPictures({ShowPath("p1.bmp")});
  EXPECT_EQ(prepared.LoadPicture(ShowPath("p1.bmp")), first);
  EXPECT_EQ(PixelsOf(second).pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(counted.Decodes(), 2);
}

// A picture that fails while it is prepared is held by nobody; the step that reaches it
// loads it again and reports what that load raises, nothing earlier and nothing else.
// One that was missing when prepared and is there when reached is shown.
TEST_F(PreparedPicturesTest, FailureWhilePreparingIsLeftToTheStepThatReachesIt) {
  WritePicture(HostPath("p1.bmp"), Qt::red);
  folder.Write("p2.bmp", "BM this is no picture");
  PreparedPictures prepared(decoder, 2);
  prepared.LoadPicture(ShowPath("p1.bmp"));
  prepared.ExpectPictures({ShowPath("p2.bmp"), ShowPath("p3.bmp")});
  ASSERT_TRUE(prepared.WaitUntilSettled(kSettled));
  EXPECT_EQ(prepared.KeptCount(), 0);

  EXPECT_EQ(OutcomeOf([&] { return prepared.LoadPicture(ShowPath("p2.bmp")); }),
            (Outcome{std::nullopt, NumberOf(FailureNumber::InvalidPicture)}));
  prepared.ExpectPictures({ShowPath("p3.bmp")});
  ASSERT_TRUE(prepared.WaitUntilSettled(kSettled));
  WritePicture(HostPath("p3.bmp"), Qt::blue);
  EXPECT_EQ(OutcomeOf([&] { return prepared.LoadPicture(ShowPath("p3.bmp")); }),
            (Outcome{qRgb(0, 0, 255), std::nullopt}));
}

// A photo of many colours as a JPEG, which the show decodes in halves on two threads when
// it has them.
void WritePhoto(const std::string& hostPath, int seed) {
  QImage image(3000, 2000, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      row[x] = qRgb((x * 7 + seed * 40) & 255, (y * 5 + x / 3) & 255, ((x ^ y) + seed) & 255);
    }
  }
  ASSERT_TRUE(image.save(QString::fromStdString(hostPath), "JPG", 90));
}

// When the show asks for a picture still being prepared, the one expected after it is
// prepared at the same time on the other thread; either way the pixels are those that
// one load of each picture gives.
TEST_F(PreparedPicturesTest, TwoInFlightGiveThePixelsOfOne) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    WritePhoto(HostPath(name), i);
    paths.push_back(ShowPath(name));
  }
  testing::GatedSource gated(decoder);
  PreparedPictures prepared(gated, 2);
  prepared.LoadPicture(paths[0]);
  prepared.ExpectPictures({paths[1], paths[2]});
  ASSERT_TRUE(gated.WaitAtGate({paths[1]}));
  EXPECT_FALSE(gated.IsAtGate(paths[2]));

  std::atomic<bool> bothInFlight = false;
  std::thread opener([&] {
    bothInFlight = gated.WaitAtGate({paths[1], paths[2]});
    gated.Open();
  });
  const auto second = prepared.LoadPicture(paths[1]);
  opener.join();
  EXPECT_TRUE(bothInFlight);
  prepared.ExpectPictures({paths[2], paths[3]});
  const auto third = prepared.LoadPicture(paths[2]);
  prepared.ExpectPictures({paths[3]});
  const auto fourth = prepared.LoadPicture(paths[3]);
  EXPECT_LE(prepared.KeptCount(), 2);

  const std::shared_ptr<const Picture> shown[] = {second, third, fourth};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PixelsOf(shown[i]), PixelsOf(decoder.LoadPicture(paths[i + 1]))) << paths[i + 1];
  }
}

}  // namespace
}  // namespace vistrama
