#include "platform/win32gui/win32_dialogs.h"

#include <vector>

#include "platform/common/standard_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32gui/input_box_template.h"

namespace vistrama {
namespace {

constexpr std::int32_t kButtonsMask = 0x0F;

struct InputBoxState {
  std::wstring prompt;
  std::wstring title;
  std::wstring text;
};

void OpenInputBox(HWND dialog, InputBoxState& state) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
  SetWindowTextW(dialog, state.title.c_str());
  SetDlgItemTextW(dialog, kInputBoxPrompt, state.prompt.c_str());
  const HWND field = GetDlgItem(dialog, kInputBoxText);
  SetWindowTextW(field, state.text.c_str());
  SendMessageW(field, EM_SETSEL, 0, -1);
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(dialog);
  SetFocus(field);
}

std::wstring FieldText(HWND field) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
  return text;
}

INT_PTR CALLBACK InputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OpenInputBox(dialog, *reinterpret_cast<InputBoxState*>(lParam));
    return FALSE;  // the focus is set
  }
  if (message != WM_COMMAND) return FALSE;
  const int command = LOWORD(wParam);
  if (command == IDOK) {
    auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    state->text = FieldText(GetDlgItem(dialog, kInputBoxText));
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (command == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

HWND Win32Dialogs::Owner() const {
  return owner_ != nullptr && IsWindowVisible(owner_) ? owner_ : nullptr;
}

void Win32Dialogs::GiveKeyboardBack(HWND owner) const {
  if (owner == nullptr) return;
  SetForegroundWindow(owner);
  SetFocus(owner);
}

// A box whose only button is OK returns OK however it is closed.
std::int32_t Win32Dialogs::MsgBox(const std::string& text, std::int32_t style,
                                  const std::string& title) {
  const HWND owner = Owner();
  const int result = MessageBoxW(owner, ToWide(text).c_str(), ToWide(title).c_str(),
                                 static_cast<UINT>(style) | MB_TOPMOST | MB_SETFOREGROUND);
  GiveKeyboardBack(owner);
  if ((style & kButtonsMask) == 0) return kMsgBoxResultOk;
  return result;
}

std::string Win32Dialogs::InputBox(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
  const HWND owner = Owner();
  InputBoxState state{ToWide(prompt), ToWide(title), ToWide(defaultText)};
  const std::vector<WORD> layout = InputBoxTemplate();
  const INT_PTR result =
      DialogBoxIndirectParamW(instance_, reinterpret_cast<const DLGTEMPLATE*>(layout.data()), owner,
                              &InputBoxProcedure, reinterpret_cast<LPARAM>(&state));
  GiveKeyboardBack(owner);
  return result == IDOK ? FromWide(state.text) : std::string();
}

void Win32Dialogs::ShowStandardError(const Failure& failure) {
  MsgBox(StandardErrorText(failure), kMsgBoxCritical, kStandardErrorTitle);
}

}  // namespace vistrama
