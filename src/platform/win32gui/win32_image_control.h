#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/common/event_dispatch.h"
#include "platform/common/placed_in_twips.h"
#include "platform/win32gui/win32_main_window.h"
#include "platform/window_system.h"

namespace vistrama {

// The image control: a child window of the main window with a tooltip. It keeps the
// twips values it is given and reports them back unchanged; it rounds them to pixels
// only to place and draw. With Stretch off it takes its picture's natural size (one
// picture pixel per screen pixel); with Stretch on it keeps its size and draws the
// picture scaled to it. Pixels that the loader delivered at the drawn size are copied as
// they are. Made visible, it paints at once, so that every picture is seen however soon
// the next one follows. Created with its design-time values: at 0, 0, 972 x 372 twips,
// no picture, Stretch off, visible, no tooltip.
class Win32ImageControl final : public PlacedInTwips<ImageControl> {
 public:
  Win32ImageControl(EventDispatch& dispatch, const Screen& screen, Win32MainWindow& parent,
                    HINSTANCE instance);
  ~Win32ImageControl() override;
  Win32ImageControl(const Win32ImageControl&) = delete;
  Win32ImageControl& operator=(const Win32ImageControl&) = delete;

  bool Stretch() const override { return stretch_; }
  void SetStretch(bool stretch) override;
  std::shared_ptr<const Picture> GetPicture() const override { return picture_; }
  void SetPicture(std::shared_ptr<const Picture> picture) override;
  std::string ToolTipText() const override { return toolTipText_; }
  void SetToolTipText(const std::string& text) override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateToolTip(HINSTANCE instance);
  void TakeNaturalSize();
  void Place() override;
  void Paint();
  void MouseUp(UINT message, LPARAM lParam);

  EventDispatch& dispatch_;
  const Screen& screen_;
  Win32MainWindow& parent_;
  HWND window_ = nullptr;
  HWND toolTip_ = nullptr;
  bool stretch_ = false;
  bool visible_ = true;
  std::shared_ptr<const Picture> picture_;
  std::string toolTipText_;
  std::wstring toolTipWide_;
};

}  // namespace vistrama
