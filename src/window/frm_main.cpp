#include "window/frm_main.h"

#include "runtime/conversions.h"
#include "show/index_loading.h"
#include "show/register_file_type.h"
#include "show/show_picture.h"

namespace vistrama {

void FrmMain::Form_Load() {
  ShowState& state = show_.State;
  if (show_.platform.process.AnotherCopyRunning()) EndProgram(show_);
  RegisterFileType(show_);
  MeasureScreen();
  PlaceWindow();
  LoadIndexFile(show_);
  ShowPicture(show_, SlideImage, state.CurrentIndex);
  ShowTimer.SetEnabled(IsTrue(state.AutoShow));
  ShowTimer.SetInterval(state.ShowInterval);
}

// The screen is measured once; later changes of the display resolution change nothing.
void FrmMain::MeasureScreen() {
  const Screen& screen = show_.platform.screen;
  ShowState& state = show_.State;
  state.ScreenPixelsHigh = DoubleToInt32(static_cast<double>(screen.Height()) /
                                         static_cast<double>(screen.TwipsPerPixelY()));
  state.ScreenPixelsWide = DoubleToInt32(static_cast<double>(screen.Width()) /
                                         static_cast<double>(screen.TwipsPerPixelX()));
}

void FrmMain::PlaceWindow() {
  const Screen& screen = show_.platform.screen;
  form_.SetTop(0);
  form_.SetLeft(0);
  form_.SetWidth(screen.Width());
  form_.SetHeight(screen.Height());
  form_.SetBackColor(0);
}

// Starting over is the tick's alone: steps and jumps never wrap.
void FrmMain::ShowTimer_Timer() {
  ShowState& state = show_.State;
  state.CurrentIndex = CheckedAdd(state.CurrentIndex, 1);
  if (state.CurrentIndex > state.PictureCount && IsTrue(state.LoopShow)) {
    if (state.LoopsDone < state.LoopLimit) {
      state.CurrentIndex = 1;
      state.LoopsDone = CheckedAdd(state.LoopsDone, 1);
    } else {
      EndProgram(show_);
    }
  }
  ShowPicture(show_, SlideImage, state.CurrentIndex);
}

void FrmMain::Form_MouseUp(std::int16_t button, std::int16_t, float, float) {
  PictureForButton(button);
}

void FrmMain::SlideImage_MouseUp(std::int16_t button, std::int16_t, float, float) {
  PictureForButton(button);
}

void FrmMain::Form_DblClick() {
  EndProgram(show_);
}

void FrmMain::SlideImage_DblClick() {
  EndProgram(show_);
}

// Left steps forward, right steps back, any other button shows the picture again.
void FrmMain::PictureForButton(std::int16_t button) {
  ShowState& state = show_.State;
  if (button == kLeftButton) {
    state.CurrentIndex = CheckedAdd(state.CurrentIndex, 1);
  } else if (button == kRightButton) {
    state.CurrentIndex = CheckedAdd(state.CurrentIndex, -1);
  }
  ShowPicture(show_, SlideImage, state.CurrentIndex);
}

// Stepping has no bounds of its own: a step before the first or past the last picture
// reaches the picture lookup, which ends the show.
void FrmMain::StepBy(std::int32_t delta) {
  ShowState& state = show_.State;
  state.CurrentIndex = CheckedAdd(state.CurrentIndex, delta);
  ShowPicture(show_, SlideImage, state.CurrentIndex);
}

}  // namespace vistrama
