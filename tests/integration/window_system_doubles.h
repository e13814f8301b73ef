#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/form_events.h"
#include "platform/window_system.h"

namespace vistrama::testing {

// An 800 x 600 screen at 15 twips per pixel.
class ScreenDouble final : public Screen {
 public:
  float Width() const override { return 12000; }
  float Height() const override { return 9000; }
  float TwipsPerPixelX() const override { return 15; }
  float TwipsPerPixelY() const override { return 15; }
};

// Records the events that the window system hands to the handlers, as text.
class RecordingEvents : public FormEvents {
 public:
  void Form_Load() override { calls.push_back("Form_Load"); }
  void Form_KeyUp(std::int16_t& keyCode, std::int16_t shift) override {
    calls.push_back("Form_KeyUp " + std::to_string(keyCode) + " " + std::to_string(shift));
  }
  void Form_MouseUp(std::int16_t button, std::int16_t shift, float, float) override {
    calls.push_back("Form_MouseUp " + std::to_string(button) + " " + std::to_string(shift));
  }
  void Form_DblClick() override { calls.push_back("Form_DblClick"); }
  void SlideImage_MouseUp(std::int16_t button, std::int16_t shift, float, float) override {
    calls.push_back("SlideImage_MouseUp " + std::to_string(button) + " " + std::to_string(shift));
  }
  void SlideImage_DblClick() override { calls.push_back("SlideImage_DblClick"); }
  void ShowTimer_Timer() override { calls.push_back("ShowTimer_Timer"); }

  std::vector<std::string> calls;
};

// Remembers the failures it was asked to report.
class DialogsDouble final : public Dialogs {
 public:
  std::int32_t MsgBox(const std::string&, std::int32_t, const std::string&) override {
    return kMsgBoxResultOk;
  }
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  void ShowStandardError(const Failure& failure) override { reported.push_back(failure); }

  std::vector<Failure> reported;
};

// A picture without pixels, of a given natural size.
class PictureDouble final : public Picture {
 public:
  PictureDouble(std::int32_t wide, std::int32_t high) : wide_(wide), high_(high) {}
  std::int32_t PixelsWide() const override { return wide_; }
  std::int32_t PixelsHigh() const override { return high_; }

 private:
  std::int32_t wide_;
  std::int32_t high_;
};

}  // namespace vistrama::testing
