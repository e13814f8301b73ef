#include <exception>

#include "show/ask_picture_index.h"
#include "show/likely_pictures.h"
#include "show/show_picture.h"
#include "window/frm_main.h"

namespace vistrama {

// A failing key command stops at the failing step, silently; what it did before stays
// done. Ending the program is no failure and passes through. Whatever the command did,
// failed or not, may change what comes next.
void FrmMain::Form_KeyUp(std::int16_t& keyCode, std::int16_t) {
  try {
    RunKeyCommand(keyCode);
  } catch (const std::exception&) {
    // Dropped by design: the user sees the show stay where the command stopped.
  }
  ExpectNext();
}

void FrmMain::RunKeyCommand(std::int16_t keyCode) {
  struct KeyCommand {
    std::int16_t keyCode;
    void (FrmMain::*command)();
  };
  // Compared in this order; the first equal code runs.
  static constexpr KeyCommand kKeyTable[] = {
      {vk::kJ, &FrmMain::JumpToPicture},      {vk::kP, &FrmMain::ShowSummary},
      {vk::kPause, &FrmMain::PauseShow},      {vk::kS, &FrmMain::ResumeShow},
      {vk::kT, &FrmMain::AskInterval},        {vk::kL, &FrmMain::AskLoopCount},
      {vk::kLeft, &FrmMain::PreviousPicture}, {vk::kRight, &FrmMain::NextPicture},
      {vk::kUp, &FrmMain::PreviousPicture},   {vk::kDown, &FrmMain::NextPicture},
      {vk::kEscape, &FrmMain::EndShow},
  };
  for (const KeyCommand& entry : kKeyTable) {
    if (entry.keyCode == keyCode) {
      (this->*entry.command)();
      return;
    }
  }
}

// Work ahead stops while the prompt is open: any picture may be asked for.
void FrmMain::JumpToPicture() {
  ExpectNoPicture(ShowModule);
  AskPictureIndex(ShowModule);
  ShowPicture(ShowModule, SlideImage, ShowModule.State.CurrentIndex);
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
  EndProgram(ShowModule);
}

}  // namespace vistrama
