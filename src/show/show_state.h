#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/failure.h"
#include "runtime/truth.h"

namespace vistrama {

// A 1-based array: element 1 is the first. It grows one element at a time and keeps what
// it holds; an element that growth adds and nothing writes is the type's zero value.
template <typename T>
class OneBasedArray {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(elements_.size()); }
  // Element `index`, 1 to Count(); SubscriptOutOfRange outside.
  T& operator()(std::int32_t index) { return elements_[Offset(index)]; }
  const T& operator()(std::int32_t index) const { return elements_[Offset(index)]; }
  // Grows (or keeps) the array to `count` elements.
  void GrowTo(std::int32_t count) {
    if (count > Count()) elements_.resize(static_cast<std::size_t>(count));
  }
  void Append(T value) { elements_.push_back(std::move(value)); }

 private:
  std::size_t Offset(std::int32_t index) const {
    if (index < 1 || index > Count()) Raise(FailureNumber::SubscriptOutOfRange);
    return static_cast<std::size_t>(index - 1);
  }

  std::vector<T> elements_;
};

// The one record of the show: its settings, the picture catalogue, the picture on
// screen and the display measurements. A new record holds every type's zero value.
struct ShowState {
  std::string IndexFileName;
  std::int32_t DirCount = 0;
  std::int32_t PictureCount = 0;
  // The loader's own working values.
  Truth AfterDirRecord = kFalse;
  Truth DirHasPictures = kFalse;
  std::string DrivePrefix;
  std::int32_t CurrentIndex = 0;
  Truth AutoShow = kFalse;
  std::int32_t ShowInterval = 0;
  Truth LoopShow = kFalse;
  std::int32_t LoopLimit = 0;
  std::int32_t LoopsDone = 0;
  OneBasedArray<std::string> DirPaths;
  OneBasedArray<std::int32_t> DirLastIndex;
  OneBasedArray<std::string> PictureNames;
  OneBasedArray<std::string> PictureTips;
  double AspectRatio = 0;
  double ScaleFactor = 0;
  std::int32_t ScreenPixelsWide = 0;
  std::int32_t ScreenPixelsHigh = 0;
  std::int32_t PicturePixelsWide = 0;
  std::int32_t PicturePixelsHigh = 0;
};

}  // namespace vistrama
