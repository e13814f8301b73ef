#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>
#include <ostream>
#include <vector>

#include "doubles/show_fixture.h"
#include "platform/common/event_dispatch.h"
#include "platform/host_paths.h"
#include "platform/qt/qt_drawn_size.h"
#include "platform/qt/qt_image_control.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_picture_loader.h"
#include "show/show_picture.h"

namespace vistrama {
namespace {

// A screen in device pixels, and Qt's scale factor on it.
struct ScreenCase {
  const char* name;
  QSize pixels;
  double scale;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.name;
}

// Picture sizes for which fitting in pixels and fitting in twips came one pixel apart,
// and some that fit or nearly fit.
const std::vector<QSize> kKnownSizes = {
    {4189, 4180}, {7681, 6458}, {7687, 5491}, {3857, 3460}, {3851, 3676}, {6149, 4034},
    {3103, 3087}, {3869, 2735}, {6203, 3705}, {1366, 768},  {1367, 768},  {1920, 1081},
    {2560, 1440}, {2561, 1},    {1, 2161},    {8000, 4},    {4, 8000},    {5000, 5000},
};

class DrawnSizeTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  DrawnSizeTest() {
    const float twipsPerPixel = static_cast<float>(15 / GetParam().scale);
    fixture.screen.twipsPerPixelX = twipsPerPixel;
    fixture.screen.twipsPerPixelY = twipsPerPixel;
    fixture.screen.width = static_cast<float>(GetParam().pixels.width() * double{twipsPerPixel});
    fixture.screen.height = static_cast<float>(GetParam().pixels.height() * double{twipsPerPixel});
    fixture.WriteIndex({"False", "5", "False", "0", ""}, 1);
    fixture.Start();
  }

  // The size the image control draws a picture of `natural` size at, once the show has
  // loaded it into the control and fitted it.
  QSize Drawn(QSize natural) {
    fixture.pictures.pictures["C:\\Pics\\p1.jpg"] = {natural.width(), natural.height()};
    ShowPicture(fixture.show, control, 1);
    return control.DeviceRect().size();
  }

  QSize Decoded(QSize natural) const {
    const ScreenTwips screen{fixture.screen.width, fixture.screen.height,
                             fixture.screen.twipsPerPixelX, fixture.screen.twipsPerPixelY};
    return DrawnPictureSize(natural, screen);
  }

  testing::ShowFixture fixture;
  EventDispatch dispatch{fixture.dialogs, [](ExitStatus) {}};
  QWidget window;
  QtImageControl control{dispatch, fixture.screen, &window};
};

TEST_P(DrawnSizeTest, LoaderDecodesAtTheSizeTheControlDraws) {
  std::vector<QSize> sizes = kKnownSizes;
  QRandomGenerator random(7);
  const QSize screen = GetParam().pixels;
  for (int i = 0; i < 3000; ++i) {
    sizes.emplace_back(random.bounded(1, screen.width() * 4),
                       random.bounded(1, screen.height() * 4));
  }
  for (const QSize natural : sizes) {
    ASSERT_EQ(Decoded(natural), Drawn(natural))
        << "a " << natural.width() << " x " << natural.height() << " picture";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DrawnSizeTest,
                         ::testing::Values(ScreenCase{"1366x768", {1366, 768}, 1},
                                           ScreenCase{"1920x1080", {1920, 1080}, 1},
                                           ScreenCase{"2560x1440", {2560, 1440}, 1},
                                           ScreenCase{"3840x2160", {3840, 2160}, 1},
                                           ScreenCase{"2400x1350_at_1_25", {2400, 1350}, 1.25},
                                           ScreenCase{"3200x1800_at_1_25", {3200, 1800}, 1.25},
                                           ScreenCase{"3840x2160_at_1_5", {3840, 2160}, 1.5},
                                           ScreenCase{"3840x2160_at_1_75", {3840, 2160}, 1.75},
                                           ScreenCase{"3840x2160_at_2", {3840, 2160}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The picture that was drawn one row taller than it was decoded: its pixels now have the
// drawn size, so painting it takes no rescale.
TEST(DrawnSizeLoaderTest, DecodesThePictureAtItsDrawnSize) {
  QTemporaryDir folder;
  const QString path = folder.filePath("square.jpg");
  QImage picture(4189, 4180, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(QImageWriter(path, "jpeg").write(picture));
  QtPictureLoader loader(QSize(2560, 1440));
  const auto loaded = std::dynamic_pointer_cast<const QtPicture>(
      loader.LoadPicture(ToWindowsView(path.toStdString())));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Pixels().size(), QSize(2560, 2555));
}

}  // namespace
}  // namespace vistrama
