#include "platform/qt/virtual_keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <ostream>

namespace vistrama {
namespace {

struct KeyCase {
  const char* name;
  KeyFacts key;
  std::int16_t virtualKey;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class VirtualKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTest, MapsToTheWindowsCode) {
  EXPECT_EQ(VirtualKeyOf(GetParam().key), GetParam().virtualKey);
}

KeyFacts Qt(int key) {
  return KeyFacts{key, false, 0, 0, false};
}
KeyFacts Keypad(int key) {
  return KeyFacts{key, true, 0, 0, false};
}
KeyFacts X11(int key, quint32 keyCode, quint32 keysym) {
  return KeyFacts{key, false, keyCode, keysym, true};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyTest,
    ::testing::Values(
        KeyCase{"A", Qt(Qt::Key_A), 65}, KeyCase{"J", Qt(Qt::Key_J), 74},
        KeyCase{"Z", Qt(Qt::Key_Z), 90}, KeyCase{"LowerCaseJ", X11(Qt::Key_J, 44, 'j'), 74},
        KeyCase{"CapitalJ", X11(Qt::Key_J, 44, 'J'), 74},
        KeyCase{"CyrillicOnTheJPlace", X11(0x043E, 44, 0x6cf), 74},
        KeyCase{"LatinKeysymBeforePlace", X11(0x03C0, 38, 'p'), 80},
        KeyCase{"NonLatinOffX11", Qt(0x043E), 0}, KeyCase{"Digit0", Qt(Qt::Key_0), 48},
        KeyCase{"Digit9", Qt(Qt::Key_9), 57}, KeyCase{"Keypad5", Keypad(Qt::Key_5), 101},
        KeyCase{"Left", Qt(Qt::Key_Left), 37}, KeyCase{"Up", Qt(Qt::Key_Up), 38},
        KeyCase{"Right", Qt(Qt::Key_Right), 39}, KeyCase{"Down", Qt(Qt::Key_Down), 40},
        KeyCase{"KeypadRight", Keypad(Qt::Key_Right), 39},
        KeyCase{"Escape", Qt(Qt::Key_Escape), 27}, KeyCase{"Pause", Qt(Qt::Key_Pause), 19},
        KeyCase{"Return", Qt(Qt::Key_Return), 13}, KeyCase{"Enter", Qt(Qt::Key_Enter), 13},
        KeyCase{"Space", Qt(Qt::Key_Space), 32}, KeyCase{"Home", Qt(Qt::Key_Home), 36},
        KeyCase{"End", Qt(Qt::Key_End), 35}, KeyCase{"PageUp", Qt(Qt::Key_PageUp), 33},
        KeyCase{"PageDown", Qt(Qt::Key_PageDown), 34}, KeyCase{"F1", Qt(Qt::Key_F1), 112},
        KeyCase{"F12", Qt(Qt::Key_F12), 123}, KeyCase{"Shift", Qt(Qt::Key_Shift), 16},
        KeyCase{"Control", Qt(Qt::Key_Control), 17}, KeyCase{"Alt", Qt(Qt::Key_Alt), 18},
        KeyCase{"Tab", Qt(Qt::Key_Tab), 9}, KeyCase{"Backtab", Qt(Qt::Key_Backtab), 9},
        KeyCase{"Backspace", Qt(Qt::Key_Backspace), 8}, KeyCase{"Insert", Qt(Qt::Key_Insert), 45},
        KeyCase{"Delete", Qt(Qt::Key_Delete), 46}, KeyCase{"Unknown", Qt(Qt::Key_VolumeUp), 0},
        KeyCase{"Comma", Qt(Qt::Key_Comma), 0}),
    [](const auto& info) { return info.param.name; });

TEST(ShiftMaskTest, CombinesShiftCtrlAndAlt) {
  EXPECT_EQ(ShiftMaskOf({}), 0);
  EXPECT_EQ(ShiftMaskOf(Qt::ShiftModifier), 1);
  EXPECT_EQ(ShiftMaskOf(Qt::ControlModifier), 2);
  EXPECT_EQ(ShiftMaskOf(Qt::AltModifier), 4);
  EXPECT_EQ(ShiftMaskOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
  EXPECT_EQ(ShiftMaskOf(Qt::KeypadModifier | Qt::MetaModifier), 0);
}

TEST(ButtonCodeTest, LeftRightMiddle) {
  EXPECT_EQ(ButtonCodeOf(Qt::LeftButton), 1);
  EXPECT_EQ(ButtonCodeOf(Qt::RightButton), 2);
  EXPECT_EQ(ButtonCodeOf(Qt::MiddleButton), 4);
  EXPECT_EQ(ButtonCodeOf(Qt::BackButton), 0);
}

TEST(KeyFactsTest, ALetterIsOneKeyWhateverItsCase) {
  const QKeyEvent lower(QEvent::KeyRelease, Qt::Key_J, Qt::NoModifier, QStringLiteral("j"));
  const QKeyEvent upper(QEvent::KeyRelease, Qt::Key_J, Qt::ShiftModifier, QStringLiteral("J"));
  EXPECT_EQ(VirtualKeyOf(FactsOf(lower)), 74);
  EXPECT_EQ(VirtualKeyOf(FactsOf(upper)), 74);
}

}  // namespace
}  // namespace vistrama
