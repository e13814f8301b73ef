#include "runtime/conversions.h"
#include "show/dialog_texts.h"
#include "window/frm_main.h"

namespace vistrama {

// Any positive number of seconds passes; the prompt's range is advice, not a limit.
void FrmMain::AskInterval() {
  const std::string answer =
      ShowModule.Services.dialogs.InputBox(texts::kIntervalPrompt, texts::kIntervalTitle, "");
  const double seconds = TextToDouble(answer);
  if (!(seconds > 0)) return;
  ShowTimer.SetInterval(DoubleToInt32(seconds * 1000));
}

void FrmMain::AskLoopCount() {
  const std::string answer =
      ShowModule.Services.dialogs.InputBox(texts::kLoopCountPrompt, texts::kLoopCountTitle, "");
  const std::int32_t count = TextToInt32(answer);
  if (count > 0) ShowModule.State.LoopLimit = count;
}

}  // namespace vistrama
