#include "platform/win32gui/window_class.h"

namespace vistrama {

void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                       WNDCLASSEXW look) {
  WNDCLASSEXW registered{};
  if (GetClassInfoExW(instance, name, &registered)) return;
  look.cbSize = sizeof(look);
  look.lpfnWndProc = procedure;
  look.hInstance = instance;
  look.lpszClassName = name;
  RegisterClassExW(&look);
}

}  // namespace vistrama
