#pragma once

#include <windows.h>

namespace vistrama {

// Registers the window class that `look` describes (its style, icons and cursor) under
// `name` with `procedure`, unless this program has registered it already.
void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                       WNDCLASSEXW look);

// The object that a window belongs to: handed to CreateWindowExW as its last argument and
// kept with the window from WM_NCCREATE on, or null for the messages before that and for
// a window whose object has let go of it.
template <typename Owner>
Owner* OwnerOf(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace vistrama
