#pragma once

#include <cstdint>

#include "platform/form_events.h"
#include "show/show.h"

namespace vistrama {

// The main window's event handlers. The window system owns the window and its controls
// and calls these handlers; they hold no toolkit code. The class is defined in parts:
// frm_main.cpp (start-up, the timer's tick, the mouse), key_commands.cpp (the key table
// and its commands), show_summary.cpp (the summary box) and setting_prompts.cpp (the
// interval and loop-count prompts).
class FrmMain final : public FormEvents {
 public:
  FrmMain(Show& show, FormWindow& form, ImageControl& slideImage, TimerControl& showTimer)
      : ShowModule(show), Form(form), SlideImage(slideImage), ShowTimer(showTimer) {}

  void Form_Load() override;
  void Form_KeyUp(std::int16_t& keyCode, std::int16_t shift) override;
  void Form_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;
  void Form_DblClick() override;
  void SlideImage_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;
  void SlideImage_DblClick() override;
  void ShowTimer_Timer() override;

 private:
  // The key commands, run by Form_KeyUp through its key table.
  void RunKeyCommand(std::int16_t keyCode);
  void JumpToPicture();
  void ShowSummary();
  void PauseShow();
  void ResumeShow();
  void AskInterval();
  void AskLoopCount();
  void PreviousPicture();
  void NextPicture();
  void EndShow();

  void MeasureScreen();
  void PlaceWindow();
  void StepBy(std::int32_t delta);
  void PictureForButton(std::int16_t button);
  // Once a picture is shown or a command has changed what comes next.
  void ExpectNext();

  Show& ShowModule;
  FormWindow& Form;
  ImageControl& SlideImage;
  TimerControl& ShowTimer;
  // The direction of the last step: 1 forward, -1 back.
  std::int32_t LastStep = 1;
};

}  // namespace vistrama
