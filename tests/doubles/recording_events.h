#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/form_events.h"

namespace vistrama::testing {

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

}  // namespace vistrama::testing
