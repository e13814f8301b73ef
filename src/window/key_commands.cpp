#include <exception>

#include "show/ask_picture_index.h"
#include "show/show_picture.h"
#include "window/frm_main.h"

namespace vistrama {

// A failing key command stops at the failing step, silently; what it did before stays
// done. Ending the program is no failure and passes through.
void FrmMain::Form_KeyUp(std::int16_t& keyCode, std::int16_t) {
  try {
    RunKeyCommand(keyCode);
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): dropped by design
  }
}

void FrmMain::RunKeyCommand(std::int16_t keyCode) {
  struct KeyCommand {
    std::int16_t keyCode;
    void (FrmMain::*command)();
  };
  // Compared in this order; the first equal code runs.
  static constexpr KeyCommand kKeyTable[] = {
      {74, &FrmMain::JumpToPicture},  // J
      {80, &FrmMain::ShowSummary},    // P
      {vk::kPause, &FrmMain::PauseShow},
      {83, &FrmMain::ResumeShow},    // S
      {84, &FrmMain::AskInterval},   // T
      {76, &FrmMain::AskLoopCount},  // L
      {vk::kLeft, &FrmMain::PreviousPicture},
      {vk::kRight, &FrmMain::NextPicture},
      {vk::kUp, &FrmMain::PreviousPicture},
      {vk::kDown, &FrmMain::NextPicture},
      {vk::kEscape, &FrmMain::EndShow},
  };
  for (const KeyCommand& entry : kKeyTable) {
    if (entry.keyCode == keyCode) {
      (this->*entry.command)();
      return;
    }
  }
}

void FrmMain::JumpToPicture() {
  AskPictureIndex(show_);
  ShowPicture(show_, SlideImage, show_.State.CurrentIndex);
}

void FrmMain::PauseShow() {
  ShowTimer.SetEnabled(false);
}

void FrmMain::ResumeShow() {
  ShowTimer.SetEnabled(true);
}

void FrmMain::PreviousPicture() {
  StepBy(-1);
}

void FrmMain::NextPicture() {
  StepBy(1);
}

void FrmMain::EndShow() {
  EndProgram(show_);
}

}  // namespace vistrama
