#include "window/show_summary.h"

#include "runtime/conversions.h"
#include "show/dialog_texts.h"
#include "show/picture_path.h"
#include "window/frm_main.h"

namespace vistrama {
namespace {

constexpr const char* kBlankLineBreak = "\r\n\r\n";

}  // namespace

std::string SummaryText(Show& show, bool timerWasEnabled, std::int32_t timerInterval) {
  const ShowState& state = show.State;
  std::string text = texts::kSummaryHeading;
  text += kBlankLineBreak;
  text += texts::kSummaryAutoShow + TruthToText(ToTruth(timerWasEnabled)) + kBlankLineBreak;
  text += texts::kSummaryInterval + DoubleToText(timerInterval / 1000.0) + texts::kUnitSeconds +
          kBlankLineBreak;
  text +=
      texts::kSummaryLoopLimit + Int32ToText(state.LoopLimit) + texts::kUnitTimes + kBlankLineBreak;
  text +=
      texts::kSummaryLoopsDone + Int32ToText(state.LoopsDone) + texts::kUnitTimes + kBlankLineBreak;
  text += texts::kSummaryPictureCount + Int32ToText(state.PictureCount) + texts::kUnitPictures +
          kBlankLineBreak;
  text += texts::kSummaryCurrentIndex + Int32ToText(state.CurrentIndex) + kBlankLineBreak;
  text += texts::kSummaryPath + PicturePath(show, NarrowToInt16(state.CurrentIndex));
  return text;
}

// The show stands still while the summary is open; OK restores the timer as it was.
void FrmMain::ShowSummary() {
  const bool wasEnabled = ShowTimer.Enabled();
  ShowTimer.SetEnabled(false);
  const std::string text = SummaryText(ShowModule, wasEnabled, ShowTimer.Interval());
  if (ShowModule.Services.dialogs.MsgBox(text, kMsgBoxInformation, texts::kSummaryTitle) ==
      kMsgBoxResultOk) {
    ShowTimer.SetEnabled(wasEnabled);
  }
}

}  // namespace vistrama
