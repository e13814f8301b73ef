#pragma once

#include <cstdint>
#include <string>

#include "runtime/failure.h"

namespace vistrama {

// Message box styles and results, with the values of the Windows message box.
inline constexpr std::int32_t kMsgBoxCritical = 16;     // stop icon, one button OK
inline constexpr std::int32_t kMsgBoxInformation = 64;  // information icon, one button OK
inline constexpr std::int32_t kMsgBoxResultOk = 1;

// The modal boxes. Each waits until the user closes it; timer ticks still arrive
// meanwhile.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Returns the code of the button that closed the box (OK, 1, however an OK-only box
  // is closed).
  virtual std::int32_t MsgBox(const std::string& text, std::int32_t style,
                              const std::string& title) = 0;

  // Returns the text entered, or the empty text when the user cancels.
  virtual std::string InputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText) = 0;

  // The standard error message for a failure that nothing trapped: its number and
  // description. Returns when the user has closed it.
  virtual void ShowStandardError(const Failure& failure) = 0;
};

}  // namespace vistrama
