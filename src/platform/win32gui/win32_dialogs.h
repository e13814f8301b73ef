#pragma once

#include <windows.h>

#include <string>

#include "platform/dialogs.h"

namespace vistrama {

// The modal boxes on Win32: MessageBoxW and an input box made from a dialog template in
// memory. Each box stands over the show's window while that is visible, else over the
// desktop (a failure during start-up comes before the window is shown), and is topmost
// like the show's window.
class Win32Dialogs final : public Dialogs {
 public:
  explicit Win32Dialogs(HINSTANCE instance) : instance_(instance) {}

  // The window that owns the boxes while it is visible.
  void SetOwner(HWND window) { owner_ = window; }

  std::int32_t MsgBox(const std::string& text, std::int32_t style,
                      const std::string& title) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override;
  void ShowStandardError(const Failure& failure) override;

 private:
  HWND Owner() const;
  void GiveKeyboardBack(HWND owner) const;

  HINSTANCE instance_;
  HWND owner_ = nullptr;
};

}  // namespace vistrama
