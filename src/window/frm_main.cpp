#include "window/frm_main.h"

#include "runtime/conversions.h"
#include "show/index_loading.h"
#include "show/likely_pictures.h"
#include "show/register_file_type.h"
#include "show/show_picture.h"

namespace vistrama {

void FrmMain::Form_Load() {
  ShowState& state = ShowModule.State;
  if (ShowModule.Services.process.AnotherCopyRunning()) EndProgram(ShowModule);
  // Picture 1 is decoded while the file type is registered and the window placed.
  ExpectFirstPicture(ShowModule);
  RegisterFileType(ShowModule);
  MeasureScreen();
  PlaceWindow();
  LoadIndexFile(ShowModule);
  ShowPicture(ShowModule, SlideImage, state.CurrentIndex);
  ShowTimer.SetEnabled(IsTrue(state.AutoShow));
  ShowTimer.SetInterval(state.ShowInterval);
  ExpectNext();
}

// The screen is measured once; later changes of the display resolution change nothing.
void FrmMain::MeasureScreen() {
  const Screen& screen = ShowModule.Services.screen;
  ShowState& state = ShowModule.State;
  state.ScreenPixelsHigh = DoubleToInt32(static_cast<double>(screen.Height()) /
                                         static_cast<double>(screen.TwipsPerPixelY()));
  state.ScreenPixelsWide = DoubleToInt32(static_cast<double>(screen.Width()) /
                                         static_cast<double>(screen.TwipsPerPixelX()));
}

void FrmMain::PlaceWindow() {
  const Screen& screen = ShowModule.Services.screen;
  Form.SetTop(0);
  Form.SetLeft(0);
  Form.SetWidth(screen.Width());
  Form.SetHeight(screen.Height());
  Form.SetBackColor(0);
}

// Starting over is the tick's alone: steps and jumps never wrap.
void FrmMain::ShowTimer_Timer() {
  ShowState& state = ShowModule.State;
  state.CurrentIndex = CheckedAdd(state.CurrentIndex, 1);
  if (state.CurrentIndex > state.PictureCount && IsTrue(state.LoopShow)) {
    if (state.LoopsDone < state.LoopLimit) {
      state.CurrentIndex = 1;
      state.LoopsDone = CheckedAdd(state.LoopsDone, 1);
    } else {
      EndProgram(ShowModule);
    }
  }
  ShowPicture(ShowModule, SlideImage, state.CurrentIndex);
  ExpectNext();
}

void FrmMain::Form_MouseUp(std::int16_t button, std::int16_t, float, float) {
  PictureForButton(button);
}

void FrmMain::SlideImage_MouseUp(std::int16_t button, std::int16_t, float, float) {
  PictureForButton(button);
}

void FrmMain::Form_DblClick() {
  EndProgram(ShowModule);
}

void FrmMain::SlideImage_DblClick() {
  EndProgram(ShowModule);
}

// Left steps forward, right steps back, any other button shows the picture again.
void FrmMain::PictureForButton(std::int16_t button) {
  ShowState& state = ShowModule.State;
  if (button == kLeftButton) {
    state.CurrentIndex = CheckedAdd(state.CurrentIndex, 1);
    LastStep = 1;
  } else if (button == kRightButton) {
    state.CurrentIndex = CheckedAdd(state.CurrentIndex, -1);
    LastStep = -1;
  }
  ShowPicture(ShowModule, SlideImage, state.CurrentIndex);
  ExpectNext();
}

// Stepping has no bounds of its own: a step before the first or past the last picture
// reaches the picture lookup, which ends the show.
void FrmMain::StepBy(std::int32_t delta) {
  ShowState& state = ShowModule.State;
  state.CurrentIndex = CheckedAdd(state.CurrentIndex, delta);
  LastStep = delta;
  ShowPicture(ShowModule, SlideImage, state.CurrentIndex);
}

void FrmMain::ExpectNext() {
  ExpectLikelyPictures(ShowModule, ShowTimer.Enabled() && ShowTimer.Interval() > 0, LastStep);
}

}  // namespace vistrama
