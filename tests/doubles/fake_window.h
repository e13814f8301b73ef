#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "runtime/failure.h"

namespace vistrama::testing {

class FakeScreen final : public Screen {
 public:
  float width = 12000;
  float height = 9000;
  float twipsPerPixelX = 15;
  float twipsPerPixelY = 15;

  float Width() const override { return width; }
  float Height() const override { return height; }
  float TwipsPerPixelX() const override { return twipsPerPixelX; }
  float TwipsPerPixelY() const override { return twipsPerPixelY; }
};

class FakePicture final : public Picture {
 public:
  FakePicture(std::int32_t wide, std::int32_t high, std::string path)
      : path(std::move(path)), wide_(wide), high_(high) {}
  std::int32_t PixelsWide() const override { return wide_; }
  std::int32_t PixelsHigh() const override { return high_; }

  const std::string path;

 private:
  std::int32_t wide_;
  std::int32_t high_;
};

struct PictureSize {
  std::int32_t wide;
  std::int32_t high;
};

// Pictures by path; a path it does not know is a missing file. Records what the show
// expects next, each time it says so.
class FakePictureLoader final : public PictureLoader {
 public:
  std::map<std::string, PictureSize> pictures;
  std::vector<std::string> loaded;
  std::vector<std::vector<std::string>> expected;

  void ExpectPictures(const std::vector<std::string>& paths) override { expected.push_back(paths); }

  std::shared_ptr<const Picture> LoadPicture(const std::string& path) override {
    loaded.push_back(path);
    const auto found = pictures.find(path);
    if (found == pictures.end()) Raise(FailureNumber::FileNotFound);
    return std::make_shared<FakePicture>(found->second.wide, found->second.high, path);
  }
};

// Position and size kept exactly as given, as the real controls keep them.
template <typename Control>
class FakePlaced : public Control {
 public:
  FakePlaced(float initialWidth, float initialHeight)
      : width(initialWidth), height(initialHeight) {}

  float top = 0, left = 0, width, height;

  float Width() const override { return width; }
  float Height() const override { return height; }
  float Top() const override { return top; }
  float Left() const override { return left; }
  void SetTop(float twips) override { top = twips; }
  void SetLeft(float twips) override { left = twips; }
  void SetWidth(float twips) override { width = twips; }
  void SetHeight(float twips) override { height = twips; }
};

class FakeImageControl final : public FakePlaced<ImageControl> {
 public:
  explicit FakeImageControl(const Screen& screen) : FakePlaced(972, 372), screen_(screen) {}

  bool stretch = false;
  bool visible = true;
  std::string toolTip;
  std::shared_ptr<const Picture> picture;

  bool Stretch() const override { return stretch; }
  void SetStretch(bool value) override {
    stretch = value;
    if (!stretch) TakeNaturalSize();
  }
  std::shared_ptr<const Picture> GetPicture() const override { return picture; }
  void SetPicture(std::shared_ptr<const Picture> value) override {
    picture = std::move(value);
    if (!stretch) TakeNaturalSize();
  }
  std::string ToolTipText() const override { return toolTip; }
  void SetToolTipText(const std::string& text) override { toolTip = text; }
  bool Visible() const override { return visible; }
  void SetVisible(bool value) override { visible = value; }

  std::string PicturePathShown() const {
    const auto* fake = dynamic_cast<const FakePicture*>(picture.get());
    return fake ? fake->path : std::string();
  }

 private:
  void TakeNaturalSize() {
    if (!picture) return;
    width = static_cast<float>(picture->PixelsWide() * screen_.TwipsPerPixelX());
    height = static_cast<float>(picture->PixelsHigh() * screen_.TwipsPerPixelY());
  }

  const Screen& screen_;
};

class FakeTimer final : public TimerControl {
 public:
  bool enabled = true;
  std::int32_t interval = 3000;

  bool Enabled() const override { return enabled; }
  void SetEnabled(bool value) override { enabled = value; }
  std::int32_t Interval() const override { return interval; }
  void SetInterval(std::int32_t milliseconds) override {
    if (milliseconds < 0) Raise(FailureNumber::InvalidPropertyValue);
    interval = milliseconds;
  }
};

class FakeForm final : public FakePlaced<FormWindow> {
 public:
  FakeForm() : FakePlaced(3744, 2556) {}

  std::int32_t backColor = 0x8000000F;

  std::int32_t BackColor() const override { return backColor; }
  void SetBackColor(std::int32_t rgb) override { backColor = rgb; }
};

}  // namespace vistrama::testing
