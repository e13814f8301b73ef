#include "show/show_picture.h"

#include "platform/fitting.h"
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
  const FittedControl fitted =
      FittedToHeight(state.PicturePixelsWide, state.PicturePixelsHigh, state.ScreenPixelsHigh,
                     screen.TwipsPerPixelX(), screen.TwipsPerPixelY());
  state.AspectRatio = fitted.aspectRatio;
  state.ScaleFactor = fitted.scaleFactor;
  image.SetHeight(fitted.height);
  image.SetWidth(fitted.width);
}

// Any other picture gets the screen's full width, even when its height then overflows.
void FitWidth(ShowState& state, ImageControl& image, const Screen& screen) {
  const FittedControl fitted =
      FittedToWidth(state.PicturePixelsWide, state.ScreenPixelsWide, state.AspectRatio,
                    screen.TwipsPerPixelX(), screen.TwipsPerPixelY());
  state.ScaleFactor = fitted.scaleFactor;
  image.SetWidth(fitted.width);
  image.SetHeight(fitted.height);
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
