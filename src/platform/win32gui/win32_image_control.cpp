#include "platform/win32gui/win32_image_control.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "platform/common/drawn_size.h"
#include "platform/common/tooltip_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32gui/input_codes.h"
#include "platform/win32gui/win32_picture.h"
#include "platform/win32gui/window_class.h"

namespace vistrama {
namespace {

// The size the control has when it is created, as designed.
constexpr float kDesignWidth = 972;
constexpr float kDesignHeight = 372;

// The standard arrow (IDC_ARROW, which names it for the narrow call only).
constexpr WORD kArrowCursor = 32512;
constexpr const wchar_t* kClassName = L"VistramaImage";

}  // namespace

Win32ImageControl::Win32ImageControl(EventDispatch& dispatch, const Screen& screen,
                                     Win32MainWindow& parent, HINSTANCE instance)
    : PlacedInTwips(kDesignWidth, kDesignHeight),
      dispatch_(dispatch),
      screen_(screen),
      parent_(parent) {
  WNDCLASSEXW look{};
  look.style = CS_DBLCLKS;
  look.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
  RegisterClassOnce(instance, kClassName, &Procedure, look);
  window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent.Handle(),
                            nullptr, instance, this);
  CreateToolTip(instance);
  Place();
}

Win32ImageControl::~Win32ImageControl() {
  if (toolTip_ != nullptr) DestroyWindow(toolTip_);
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

// The tooltip watches the control's own window; its text may run over several lines.
void Win32ImageControl::CreateToolTip(HINSTANCE instance) {
  toolTip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                      WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, parent_.Handle(), nullptr, instance, nullptr);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = parent_.Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(window_);
  tool.lpszText = toolTipWide_.data();
  SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
}

void Win32ImageControl::SetStretch(bool stretch) {
  stretch_ = stretch;
  if (!stretch_) TakeNaturalSize();
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32ImageControl::SetPicture(std::shared_ptr<const Picture> picture) {
  picture_ = std::move(picture);
  if (!stretch_) TakeNaturalSize();
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32ImageControl::SetToolTipText(const std::string& text) {
  toolTipText_ = text;
  toolTipWide_ = ToWide(TooltipShown(text));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = parent_.Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(window_);
  tool.lpszText = toolTipWide_.data();
  SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Painting at once also paints what else waits in the window (the black where an earlier
// picture was) before the next event is handled.
void Win32ImageControl::SetVisible(bool visible) {
  visible_ = visible;
  ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
  if (visible && IsWindowVisible(parent_.Handle())) {
    RedrawWindow(parent_.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void Win32ImageControl::TakeNaturalSize() {
  if (!picture_) return;
  width_ = static_cast<float>(picture_->PixelsWide() * double{screen_.TwipsPerPixelX()});
  height_ = static_cast<float>(picture_->PixelsHigh() * double{screen_.TwipsPerPixelY()});
  Place();
}

void Win32ImageControl::Place() {
  const double tx = screen_.TwipsPerPixelX();
  const double ty = screen_.TwipsPerPixelY();
  SetWindowPos(window_, nullptr, WholePixels(left_ / tx), WholePixels(top_ / ty),
               std::max(0, WholePixels(width_ / tx)), std::max(0, WholePixels(height_ / ty)),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Win32ImageControl::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* self = OwnerOf<Win32ImageControl>(window, message, lParam);
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCCREATE) self->window_ = window;
  return self->Handle(message, wParam, lParam);
}

// The picture is drawn over the window's colour, as an image control has no background
// of its own; at its natural size, or scaled to the control with Stretch on.
void Win32ImageControl::Paint() {
  PAINTSTRUCT paint;
  const HDC target = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  const HBRUSH brush = CreateSolidBrush(parent_.BackgroundColour());
  FillRect(target, &client, brush);
  DeleteObject(brush);
  const auto* picture = dynamic_cast<const Win32Picture*>(picture_.get());
  if (picture != nullptr) {
    const int wide = stretch_ ? client.right : picture->PixelsWide();
    const int high = stretch_ ? client.bottom : picture->PixelsHigh();
    const HDC source = CreateCompatibleDC(target);
    const HGDIOBJ previous = SelectObject(source, picture->Bitmap());
    SetStretchBltMode(target, HALFTONE);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target, 0, 0, wide, high, source, 0, 0, picture->BitmapWide(), picture->BitmapHigh(),
               blend);
    SelectObject(source, previous);
    DeleteDC(source);
  }
  EndPaint(window_, &paint);
}

void Win32ImageControl::MouseUp(UINT message, LPARAM lParam) {
  const std::int16_t button = ButtonOfRelease(message);
  const std::int16_t shift = ShiftMaskNow();
  const POINT point = PointOf(lParam);
  const auto x = static_cast<float>(point.x * double{screen_.TwipsPerPixelX()});
  const auto y = static_cast<float>(point.y * double{screen_.TwipsPerPixelY()});
  dispatch_.Run([&](FormEvents& handlers) { handlers.SlideImage_MouseUp(button, shift, x, y); });
}

LRESULT Win32ImageControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      MouseUp(message, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      dispatch_.Run([](FormEvents& handlers) { handlers.SlideImage_DblClick(); });
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace vistrama
