#include <gtest/gtest.h>

#include <ostream>

#include "doubles/show_fixture.h"
#include "show/dialog_texts.h"

namespace vistrama::testing {
namespace {

constexpr std::int16_t kJ = 74, kP = 80, kT = 84, kL = 76;

struct DialogTest : ::testing::Test {
  ShowFixture fixture;
  ShowState& state = fixture.show.State;

  void Start(int pictures = 3) {
    fixture.WriteIndex({"True", "3", "True", "3", ""}, pictures);
    fixture.Start();
  }

  void Key(std::int16_t code, std::string answer = "") {
    fixture.dialogs.answers = {std::move(answer)};
    std::int16_t keyCode = code;
    fixture.frmMain.Form_KeyUp(keyCode, 0);
  }
};

TEST_F(DialogTest, SummaryReadsByteForByte) {
  fixture.process.programFolder = "C:\\Show";
  std::vector<std::string> fields{"True", "2.5", "True", "3", "D:", "\\Photos\\Trip", ""};
  for (int i = 1; i <= 120; ++i) {
    const std::string name = i == 17 ? "beach.jpg" : "p" + std::to_string(i) + ".jpg";
    fields.insert(fields.end(), {name, ""});
    fixture.pictures.pictures["D:\\Photos\\Trip\\" + name] = {100, 100};
  }
  fixture.files.files["C:\\Show\\Index.vtm"] = fields;
  fixture.Start();
  state.LoopsDone = 1;
  state.CurrentIndex = 17;
  fixture.dialogs.whileOpen = [this] { EXPECT_FALSE(fixture.timer.enabled); };
  Key(kP);
  ASSERT_EQ(fixture.dialogs.boxes.size(), 1u);
  EXPECT_EQ(fixture.dialogs.boxes[0].title, "參數說明");
  EXPECT_EQ(fixture.dialogs.boxes[0].style, 64);
  EXPECT_EQ(fixture.dialogs.boxes[0].text,
            "Vistrama的目前的參數:\r\n\r\n"
            "自動展示 = True\r\n\r\n"
            "自動展示時間間隔 = 2.5 (Sec)\r\n\r\n"
            "自動展示循環的次數 = 3 (次)\r\n\r\n"
            "目前已經循環的次數 = 1 (次)\r\n\r\n"
            "索引檔中的圖形總數 = 120 (張)\r\n\r\n"
            "目前圖形的索引號碼 = 17\r\n\r\n"
            "目前圖檔路徑與名稱 = D:\\Photos\\Trip\\beach.jpg");
  EXPECT_TRUE(fixture.timer.enabled);
}

TEST_F(DialogTest, SummaryOfAStoppedTimerKeepsItStopped) {
  Start();
  Key(vk::kPause);
  Key(kT, "0.5");
  Key(kP);
  const std::string& text = fixture.dialogs.boxes.back().text;
  EXPECT_NE(text.find("自動展示 = False\r\n"), std::string::npos);
  EXPECT_NE(text.find("自動展示時間間隔 = 0.5 (Sec)"), std::string::npos);
  EXPECT_FALSE(fixture.timer.enabled);
}

TEST_F(DialogTest, SummaryThatFailsLeavesTheTimerStopped) {
  Start();
  state.CurrentIndex = 40000;
  Key(kP);
  EXPECT_TRUE(fixture.dialogs.boxes.empty());
  EXPECT_FALSE(fixture.timer.enabled);
}

struct PromptCase {
  const char* answer;
  std::int32_t interval;   // after T, from 3000
  std::int32_t loopLimit;  // after L, from 3
  std::int32_t index;      // after J, from 2 with 3 pictures
};

// Test names show the answer typed, not the bytes of the case.
void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << "answer \"" << c.answer << '"';
}

class PromptTest : public DialogTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, SetsOrKeepsItsValue) {
  Start();
  state.CurrentIndex = 2;
  Key(kT, GetParam().answer);
  EXPECT_EQ(fixture.timer.interval, GetParam().interval);
  EXPECT_TRUE(fixture.timer.enabled);
  Key(kL, GetParam().answer);
  EXPECT_EQ(state.LoopLimit, GetParam().loopLimit);
  EXPECT_EQ(state.LoopsDone, 0);
  fixture.pictures.loaded.clear();
  Key(kJ, GetParam().answer);
  EXPECT_EQ(state.CurrentIndex, GetParam().index);
  EXPECT_EQ(fixture.dialogs.inputs.back().defaultText, "2");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PromptTest,
    ::testing::Values(PromptCase{"", 3000, 3, 2},  // Cancel
                      PromptCase{"abc", 3000, 3, 2}, PromptCase{"0", 3000, 3, 2},
                      PromptCase{"-2", 3000, 3, 2}, PromptCase{"2.5", 2500, 2, 2},
                      PromptCase{"3.5", 3500, 4, 2}, PromptCase{"1", 1000, 1, 1},
                      PromptCase{"90", 90000, 90, 2}, PromptCase{"0.0001", 0, 3, 2},
                      PromptCase{"2147483648", 3000, 3, 2}, PromptCase{"3000000", 3000, 3000000, 2},
                      PromptCase{"1e300", 3000, 3, 2}));

TEST_F(DialogTest, PromptsShowTheirTexts) {
  Start();
  Key(kT, "");
  Key(kL, "");
  Key(kJ, "");
  ASSERT_EQ(fixture.dialogs.inputs.size(), 3u);
  EXPECT_EQ(fixture.dialogs.inputs[0].title, "自動展示時間間隔調整");
  EXPECT_EQ(fixture.dialogs.inputs[0].prompt, "請輸入自動展示的時間間隔秒數(0-60)");
  EXPECT_EQ(fixture.dialogs.inputs[0].defaultText, "");
  EXPECT_EQ(fixture.dialogs.inputs[1].title, "自動展示循環次數的調整");
  EXPECT_EQ(fixture.dialogs.inputs[1].prompt, "請輸入自動展示循環的次數(1-2147483647)");
  EXPECT_EQ(fixture.dialogs.inputs[2].title, "跳到圖形索引號碼 = ?");
  EXPECT_EQ(fixture.dialogs.inputs[2].prompt, "請輸入圖形索引號碼");
  EXPECT_EQ(fixture.dialogs.inputs[2].defaultText, "1");
}

TEST_F(DialogTest, JumpShowsThePictureAgainUnlessCancelled) {
  Start();
  fixture.pictures.loaded.clear();
  Key(kJ, "");
  EXPECT_TRUE(fixture.pictures.loaded.empty());
  Key(kJ, "1");
  EXPECT_EQ(fixture.pictures.loaded.size(), 1u);
  Key(kJ, "3");
  EXPECT_EQ(fixture.Shown(), "C:\\Pics\\p3.jpg");
}

TEST_F(DialogTest, JumpShowsWhatATickDuringThePromptLeft) {
  Start();
  fixture.dialogs.whileOpen = [this] { fixture.frmMain.ShowTimer_Timer(); };
  Key(kJ, "7");
  EXPECT_EQ(state.CurrentIndex, 2);
  EXPECT_EQ(fixture.Shown(), "C:\\Pics\\p2.jpg");
}

}  // namespace
}  // namespace vistrama::testing
