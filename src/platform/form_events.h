#pragma once

#include <cstdint>

namespace vistrama {

// Windows virtual-key codes and mouse button codes, as the key and mouse handlers see
// them.
namespace vk {
inline constexpr std::int16_t kPause = 19;
inline constexpr std::int16_t kEscape = 27;
inline constexpr std::int16_t kLeft = 37;
inline constexpr std::int16_t kUp = 38;
inline constexpr std::int16_t kRight = 39;
inline constexpr std::int16_t kDown = 40;
// Letter keys have the code of their capital letter.
inline constexpr std::int16_t kJ = 'J';
inline constexpr std::int16_t kL = 'L';
inline constexpr std::int16_t kP = 'P';
inline constexpr std::int16_t kS = 'S';
inline constexpr std::int16_t kT = 'T';
}  // namespace vk

inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;

// The events of the main window and its controls, as the window system delivers them.
// The window system dispatches each one, catches any failure that escapes a handler,
// shows the standard error message for it and ends the program.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  virtual void Form_Load() = 0;
  virtual void Form_KeyUp(std::int16_t& keyCode, std::int16_t shift) = 0;
  virtual void Form_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) = 0;
  virtual void Form_DblClick() = 0;
  virtual void SlideImage_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) = 0;
  virtual void SlideImage_DblClick() = 0;
  virtual void ShowTimer_Timer() = 0;
};

}  // namespace vistrama
