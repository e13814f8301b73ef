// The Windows entry point: the one place that picks the platform (the Win32 process,
// real files, the Win32 window system) and wires it to the show and to frmMain, in the
// same order as main_qt.cpp.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "app/system_api_instance.h"
#include "platform/common/event_dispatch.h"
#include "platform/common/file_text_files.h"
#include "platform/common/prepared_pictures.h"
#include "platform/win32/process_win32.h"
#include "platform/win32gui/wic_picture_loader.h"
#include "platform/win32gui/win32_dialogs.h"
#include "platform/win32gui/win32_image_control.h"
#include "platform/win32gui/win32_main_window.h"
#include "platform/win32gui/win32_screen.h"
#include "platform/win32gui/win32_timer_control.h"
#include "show/show.h"
#include "window/frm_main.h"

namespace {

// Runs the window's messages until the window closes.
int RunMessages() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace vistrama;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  Win32Process process;
  FileTextFiles files;
  Win32Dialogs dialogs(instance);
  Win32Screen screen;
  WicPictureLoader decoder(TwipsOf(screen));
  PreparedPictures pictures(decoder);
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, SystemApi()}};

  EventDispatch dispatch(dialogs, [&process](ExitStatus status) { process.EndProgram(status); });
  Win32MainWindow frmMain(dispatch, screen, instance);
  Win32TimerControl showTimer(instance, [&dispatch] { dispatch.RunTick(); });
  // However short the interval, the first picture is on the screen before a tick
  // replaces it.
  showTimer.Hold();
  frmMain.WhenFirstOnScreen([&showTimer] { showTimer.Release(); });
  Win32ImageControl slideImage(dispatch, screen, frmMain, instance);
  dialogs.SetOwner(frmMain.Handle());

  FrmMain handlers(show, frmMain, slideImage, showTimer);
  dispatch.SetHandlers(handlers);
  dispatch.RunLoad();
  frmMain.ShowOverScreen();
  process.EndProgram(static_cast<ExitStatus>(RunMessages()));
}
