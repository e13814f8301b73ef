#pragma once

namespace vistrama {

// The position and size of a window-system control in single-precision twips: it keeps
// the values it is given and reports them back unchanged, and its own Place() puts the
// native window where they say, rounding only then.
template <class Interface>
class PlacedInTwips : public Interface {
 public:
  PlacedInTwips(float width, float height) : width_(width), height_(height) {}

  float Width() const override { return width_; }
  float Height() const override { return height_; }
  float Top() const override { return top_; }
  float Left() const override { return left_; }
  void SetTop(float twips) override {
    top_ = twips;
    Place();
  }
  void SetLeft(float twips) override {
    left_ = twips;
    Place();
  }
  void SetWidth(float twips) override {
    width_ = twips;
    Place();
  }
  void SetHeight(float twips) override {
    height_ = twips;
    Place();
  }

 protected:
  virtual void Place() = 0;

  float top_ = 0;
  float left_ = 0;
  float width_;
  float height_;
};

}  // namespace vistrama
