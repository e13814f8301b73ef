#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_files.h"
#include "doubles/fake_process.h"
#include "doubles/fake_window.h"
#include "doubles/scratch_folder.h"
#include "doubles/show_fixture.h"
#include "integration/preparation/gated_source.h"
#include "platform/common/prepared_pictures.h"
#include "platform/form_events.h"
#include "platform/qt/qt_picture_loader.h"
#include "show/show.h"
#include "window/frm_main.h"

namespace vistrama::testing {
namespace {

// A show of real picture files in a scratch folder, picture n being 100 + n pixels wide,
// whose pictures are prepared ahead through a gate that holds every preparation but that
// of picture 1 until the test opens it.
struct GatedShow {
  ScratchFolder folder;
  FakeProcess process;
  FakeDialogs dialogs;
  FakeTextFiles files;
  QtPictureLoader decoder{QSize(800, 600)};
  GatedSource gated{decoder};
  PreparedPictures pictures{gated, 2};
  FakeScreen screen;
  AlreadyRegisteredApi api;
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, api}};
  FakeForm form;
  FakeImageControl image{screen};
  FakeTimer timer;
  FrmMain frmMain{show, form, image, timer};

  explicit GatedShow(int count) {
    folder.MakeFolder("Pics");
    std::vector<std::string> fields = {"False", "1", "True", "1", folder.Path(), "\\Pics", ""};
    for (int n = 1; n <= count; ++n) {
      const std::string name = "p" + std::to_string(n) + ".png";
      QImage picture(100 + n, 50, QImage::Format_RGB32);
      picture.fill(Qt::gray);
      picture.save(QString::fromStdString(folder.Path() + "/Pics/" + name));
      fields.insert(fields.end(), {name, "caption"});
    }
    files.files[process.programFolder + "\\Index.vtm"] = fields;
    gated.LetThrough(PathOf(1));
  }
  // Nothing may be left waiting at the gate when the pictures stop their threads.
  ~GatedShow() { gated.Open(); }

  std::string PathOf(int n) { return folder.Path() + "\\Pics\\p" + std::to_string(n) + ".png"; }
};

struct EndingCase {
  const char* name;
  std::function<void(FrmMain&)> action;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class EndingWhilePreparingTest : public ::testing::TestWithParam<EndingCase> {};

// The show ends at once, while the picture after it is still being prepared: nothing waits
// for the preparation, and the pictures' threads stop with the show.
TEST_P(EndingWhilePreparingTest, EndsWithoutWaiting) {
  GatedShow show(5);
  show.frmMain.Form_Load();
  ASSERT_TRUE(show.gated.WaitAtGate({show.PathOf(2)}));
  EXPECT_THROW(GetParam().action(show.frmMain), ProgramEnded);
  EXPECT_TRUE(show.gated.IsAtGate(show.PathOf(2)));
  EXPECT_EQ(show.process.endCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingWhilePreparingTest,
    ::testing::Values(EndingCase{"Esc",
                                 [](FrmMain& frmMain) {
                                   std::int16_t esc = vk::kEscape;
                                   frmMain.Form_KeyUp(esc, 0);
                                 }},
                      EndingCase{"a double-click on the picture",
                                 [](FrmMain& frmMain) { frmMain.SlideImage_DblClick(); }},
                      EndingCase{"a double-click on the window",
                                 [](FrmMain& frmMain) { frmMain.Form_DblClick(); }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A jump does not wait for the picture being prepared: the chosen picture is loaded at
// once, and what was prepared for the step that did not come is dropped.
TEST(JumpWhilePreparingTest, ShowsTheChosenPictureAtOnce) {
  GatedShow show(9);
  show.frmMain.Form_Load();
  ASSERT_TRUE(show.gated.WaitAtGate({show.PathOf(2)}));
  show.dialogs.answers = {"7"};
  std::int16_t j = vk::kJ;
  show.frmMain.Form_KeyUp(j, 0);
  EXPECT_TRUE(show.gated.IsAtGate(show.PathOf(2)));
  EXPECT_EQ(show.show.State.CurrentIndex, 7);
  ASSERT_NE(show.image.picture, nullptr);
  EXPECT_EQ(show.image.picture->PixelsWide(), 107);

  show.gated.Open();
  ASSERT_TRUE(show.pictures.WaitUntilSettled(std::chrono::seconds(30)));
  EXPECT_LE(show.pictures.KeptCount(), 2);
  std::int16_t right = vk::kRight;
  show.frmMain.Form_KeyUp(right, 0);
  EXPECT_EQ(show.image.picture->PixelsWide(), 108);
}

}  // namespace
}  // namespace vistrama::testing
