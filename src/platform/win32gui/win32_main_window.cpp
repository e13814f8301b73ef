#include "platform/win32gui/win32_main_window.h"

#include <algorithm>
#include <utility>

#include "platform/common/drawn_size.h"
#include "platform/win32gui/input_codes.h"
#include "platform/win32gui/window_class.h"

namespace vistrama {
namespace {

// The size the window has when it is created, as designed.
constexpr float kDesignWidth = 3744;
constexpr float kDesignHeight = 2556;

// The standard arrow (IDC_ARROW, which names it for the narrow call only).
constexpr WORD kArrowCursor = 32512;
constexpr const wchar_t* kClassName = L"VistramaForm";
constexpr UINT kFirstOnScreen = WM_APP + 1;
constexpr int kProgramIcon = 1;

// The colour of a new window before the program sets one: the system's button face.
constexpr std::int32_t kSystemButtonFace = static_cast<std::int32_t>(0x8000000F);

// Double clicks, the program's icon and the arrow.
WNDCLASSEXW Look(HINSTANCE instance) {
  WNDCLASSEXW look{};
  look.style = CS_DBLCLKS;
  look.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kProgramIcon));
  look.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  look.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
  return look;
}

}  // namespace

Win32MainWindow::Win32MainWindow(EventDispatch& dispatch, const Screen& screen, HINSTANCE instance)
    : PlacedInTwips(kDesignWidth, kDesignHeight),
      dispatch_(dispatch),
      screen_(screen),
      backColor_(kSystemButtonFace) {
  RegisterClassOnce(instance, kClassName, &Procedure, Look(instance));
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"Form1",
                            WS_POPUP | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 1, 1, nullptr,
                            nullptr, instance, this);
  Place();
}

Win32MainWindow::~Win32MainWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Win32MainWindow::SetBackColor(std::int32_t rgb) {
  backColor_ = rgb;
  InvalidateRect(window_, nullptr, TRUE);
}

// Colours are Windows RGB values (red in the low byte); negative values name system
// colours by their index in the low byte.
COLORREF Win32MainWindow::BackgroundColour() const {
  if (backColor_ < 0) return GetSysColor(backColor_ & 0xFF);
  return static_cast<COLORREF>(backColor_ & 0xFFFFFF);
}

void Win32MainWindow::Place() {
  const double tx = screen_.TwipsPerPixelX();
  const double ty = screen_.TwipsPerPixelY();
  SetWindowPos(window_, nullptr, WholePixels(left_ / tx), WholePixels(top_ / ty),
               std::max(1, WholePixels(width_ / tx)), std::max(1, WholePixels(height_ / ty)),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// From then on the show may run by itself, untouched, for as long as it lasts.
void Win32MainWindow::ShowOverScreen() {
  if (!awake_) awake_ = KeepScreenAwake();
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  UpdateWindow(window_);
}

void Win32MainWindow::WhenFirstOnScreen(std::function<void()> then) {
  firstOnScreen_ = std::move(then);
}

LRESULT CALLBACK Win32MainWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = OwnerOf<Win32MainWindow>(window, message, lParam);
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCCREATE) self->window_ = window;
  return self->Handle(message, wParam, lParam);
}

// A paint reaches the screen when EndPaint returns; `then` runs after it, from the queue.
void Win32MainWindow::Paint() {
  PAINTSTRUCT paint;
  BeginPaint(window_, &paint);
  EndPaint(window_, &paint);
  if (firstOnScreen_ && IsWindowVisible(window_)) PostMessageW(window_, kFirstOnScreen, 0, 0);
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window_, &client);
      const HBRUSH brush = CreateSolidBrush(BackgroundColour());
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case kFirstOnScreen:
      if (firstOnScreen_) std::exchange(firstOnScreen_, {})();
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto keyCode = static_cast<std::int16_t>(wParam);
      const std::int16_t shift = ShiftMaskNow();
      dispatch_.Run([&](FormEvents& handlers) { handlers.Form_KeyUp(keyCode, shift); });
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const std::int16_t button = ButtonOfRelease(message);
      const std::int16_t shift = ShiftMaskNow();
      const POINT point = PointOf(lParam);
      const auto x = static_cast<float>(point.x * double{screen_.TwipsPerPixelX()});
      const auto y = static_cast<float>(point.y * double{screen_.TwipsPerPixelY()});
      dispatch_.Run([&](FormEvents& handlers) { handlers.Form_MouseUp(button, shift, x, y); });
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      dispatch_.Run([](FormEvents& handlers) { handlers.Form_DblClick(); });
      return 0;
    case WM_DESTROY:
      PostQuitMessage(static_cast<int>(ExitStatus::Normal));
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace vistrama
