#include "show/show_picture.h"

#include "runtime/conversions.h"
#include "show/picture_path.h"

namespace vistrama {
namespace {

// The measuring and fitting arithmetic works in double precision, left to right; a new
// Width or Height is rounded to single precision when it is assigned to the control.
void MeasurePicture(ShowState& state, const ImageControl& image, const Screen& screen) {
  const double tx = screen.TwipsPerPixelX();
  state.PicturePixelsWide = DoubleToInt32(image.Width() / tx);
  const double ty = screen.TwipsPerPixelY();
  state.PicturePixelsHigh = DoubleToInt32(image.Height() / ty);
}

bool IsLargerThanScreen(const ShowState& state) {
  return state.PicturePixelsWide > state.ScreenPixelsWide ||
         state.PicturePixelsHigh > state.ScreenPixelsHigh;
}

// A taller-than-wide picture gets the screen's full height.
void FitHeight(ShowState& state, ImageControl& image, const Screen& screen) {
  state.AspectRatio =
      static_cast<double>(state.PicturePixelsWide) / static_cast<double>(state.PicturePixelsHigh);
  state.ScaleFactor =
      static_cast<double>(state.ScreenPixelsHigh) / static_cast<double>(state.PicturePixelsHigh);
  image.SetHeight(
      static_cast<float>(state.PicturePixelsHigh * state.ScaleFactor * screen.TwipsPerPixelY()));
  const double ty = screen.TwipsPerPixelY();
  const double tx = screen.TwipsPerPixelX();
  image.SetWidth(static_cast<float>(image.Height() / ty * state.AspectRatio * tx));
}

// Any other picture gets the screen's full width, even when its height then overflows.
void FitWidth(ShowState& state, ImageControl& image, const Screen& screen) {
  state.ScaleFactor =
      static_cast<double>(state.ScreenPixelsWide) / static_cast<double>(state.PicturePixelsWide);
  image.SetWidth(
      static_cast<float>(state.PicturePixelsWide * state.ScaleFactor * screen.TwipsPerPixelX()));
  const double tx = screen.TwipsPerPixelX();
  const double ty = screen.TwipsPerPixelY();
  image.SetHeight(static_cast<float>(image.Width() / tx * state.AspectRatio * ty));
}

void FitToScreen(ShowState& state, ImageControl& image, const Screen& screen) {
  image.SetStretch(true);
  state.AspectRatio =
      static_cast<double>(state.PicturePixelsHigh) / static_cast<double>(state.PicturePixelsWide);
  if (state.AspectRatio > 1) {
    FitHeight(state, image, screen);
  } else {
    FitWidth(state, image, screen);
  }
}

}  // namespace

void ShowPicture(Show& show, ImageControl& image, std::int32_t n) {
  ShowState& state = show.State;
  const Screen& screen = show.Services.screen;
  image.SetStretch(false);
  const std::string path = PicturePath(show, NarrowToInt16(n));
  image.SetPicture(show.Services.pictures.LoadPicture(path));
  image.SetToolTipText(state.PictureTips(n));
  image.SetVisible(false);
  MeasurePicture(state, image, screen);
  if (IsLargerThanScreen(state)) FitToScreen(state, image, screen);
  CenterControl(image, screen);
  image.SetVisible(true);
}

void CenterControl(Placeable& control, const Sized& container) {
  const double containerHeight = container.Height();
  control.SetTop(static_cast<float>((containerHeight - control.Height()) / 2));
  const double containerWidth = container.Width();
  control.SetLeft(static_cast<float>((containerWidth - control.Width()) / 2));
}

}  // namespace vistrama
