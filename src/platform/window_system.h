#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/truth.h"

// What the show needs of the window system. Positions and sizes are single-precision
// twips; a control reports back exactly the values it was given.
namespace vistrama {

// Anything with a size: the screen, a control.
class Sized {
 public:
  virtual ~Sized() = default;
  virtual float Width() const = 0;
  virtual float Height() const = 0;
};

// A control that can be placed.
class Placeable : public Sized {
 public:
  virtual float Top() const = 0;
  virtual float Left() const = 0;
  virtual void SetTop(float twips) = 0;
  virtual void SetLeft(float twips) = 0;
};

// A loaded picture with its natural (upright) size in pixels.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual std::int32_t PixelsWide() const = 0;
  virtual std::int32_t PixelsHigh() const = 0;
};

class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  // Raises FileNotFound (or another file failure) for a file that cannot be opened and
  // InvalidPicture for one that holds no picture it can read.
  virtual std::shared_ptr<const Picture> LoadPicture(const std::string& path) = 0;
  // The pictures the show will most likely ask for next, the likeliest first; none when
  // nothing is likely (a prompt asks for any number). A loader may decode them ahead, and
  // keeps to itself whatever befalls them until they are asked for.
  virtual void ExpectPictures(const std::vector<std::string>& /*paths*/) {}
};

// The image control. With Stretch off, assigning a picture gives the control the
// picture's natural size; with Stretch on it keeps its size and draws the picture scaled.
class ImageControl : public Placeable {
 public:
  virtual bool Stretch() const = 0;
  virtual void SetStretch(bool stretch) = 0;
  virtual std::shared_ptr<const Picture> GetPicture() const = 0;
  virtual void SetPicture(std::shared_ptr<const Picture> picture) = 0;
  virtual std::string ToolTipText() const = 0;
  virtual void SetToolTipText(const std::string& text) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetWidth(float twips) = 0;
  virtual void SetHeight(float twips) = 0;
};

// The timer control. It ticks every Interval milliseconds while Enabled; an interval of
// 0 gives no ticks; a negative one is refused with InvalidPropertyValue.
class TimerControl {
 public:
  virtual ~TimerControl() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual std::int32_t Interval() const = 0;
  virtual void SetInterval(std::int32_t milliseconds) = 0;
};

// The main window's own properties.
class FormWindow : public Placeable {
 public:
  virtual void SetWidth(float twips) = 0;
  virtual void SetHeight(float twips) = 0;
  virtual std::int32_t BackColor() const = 0;
  virtual void SetBackColor(std::int32_t rgb) = 0;
};

// The screen the show runs on: its size in twips and its twips-per-pixel factors.
class Screen : public Sized {
 public:
  virtual float TwipsPerPixelX() const = 0;
  virtual float TwipsPerPixelY() const = 0;
};

}  // namespace vistrama
