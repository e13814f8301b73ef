#pragma once

#include <windows.h>

#include <vector>

namespace vistrama {

// The controls of the input box, by their dialog item ids.
inline constexpr int kInputBoxPrompt = 100;
inline constexpr int kInputBoxText = 101;

// The input box as a dialog template in memory: the prompt at the top left, OK and
// Cancel at the right, the text field across the bottom; centred on the screen, in the
// shell's dialog font. Texts and title are set when the box opens.
std::vector<WORD> InputBoxTemplate();

}  // namespace vistrama
