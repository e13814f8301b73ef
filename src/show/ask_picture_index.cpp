#include "show/ask_picture_index.h"

#include "runtime/conversions.h"
#include "show/dialog_texts.h"

namespace vistrama {

void AskPictureIndex(Show& show) {
  ShowState& state = show.State;
  const std::string answer = show.Services.dialogs.InputBox(texts::kJumpPrompt, texts::kJumpTitle,
                                                            Int32ToText(state.CurrentIndex));
  const std::int32_t number = TextToInt32(answer);
  if (number >= 1 && number <= state.PictureCount) state.CurrentIndex = number;
}

}  // namespace vistrama
