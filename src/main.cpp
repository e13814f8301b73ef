#include <QApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/file_text_files.h"
#include "platform/posix/posix_process.h"
#include "platform/qt/event_dispatch.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_image_control.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_picture_loader.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_timer_control.h"
#include "show/show.h"
#include "system/system_api.h"
#include "window/frm_main.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Without a display Qt would abort with a long explanation; one line says it better.
bool HasDisplay() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

QSize DevicePixels(const vistrama::Screen& screen) {
  return QSize(static_cast<int>(std::lround(screen.Width() / screen.TwipsPerPixelX())),
               static_cast<int>(std::lround(screen.Height() / screen.TwipsPerPixelY())));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vistrama;
  if (!HasDisplay()) {
    std::fputs("vistrama: no display to show on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
               stderr);
    return static_cast<int>(ExitStatus::UnhandledFailure);
  }
  QApplication app(argc, argv);

  PosixProcess process(argc, argv);
  FileTextFiles files;
  QtDialogs dialogs;
  QtScreen screen;
  QtPictureLoader pictures(DevicePixels(screen));
  const std::unique_ptr<mdlAPI::Api> api = MakeSystemApi();
  static Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, *api}};

  EventDispatch dispatch(dialogs, [&process](ExitStatus status) { process.EndProgram(status); });
  QtMainWindow frmMain(dispatch, screen);
  QtTimerControl showTimer([&dispatch] { dispatch.RunTick(); });
  // However short the interval, the first picture is on the screen before a tick
  // replaces it.
  showTimer.Hold();
  frmMain.WhenFirstOnScreen([&showTimer] { showTimer.Release(); });
  QtImageControl slideImage(dispatch, screen, &frmMain);
  dialogs.SetOwner(&frmMain);

  FrmMain handlers(show, frmMain, slideImage, showTimer);
  dispatch.SetHandlers(handlers);
  dispatch.RunLoad();
  frmMain.ShowOverScreen();
  return app.exec();
}
