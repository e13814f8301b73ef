// The Linux entry point: the one place that picks the platform (the POSIX process, real
// files, the Qt window system) and wires it to the show and to frmMain. main_win32.cpp
// does the same with the Win32 platform's objects, in the same order.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/system_api_instance.h"
#include "platform/common/command_line.h"
#include "platform/common/event_dispatch.h"
#include "platform/common/file_text_files.h"
#include "platform/common/prepared_pictures.h"
#include "platform/posix/heap.h"
#include "platform/posix/process_posix.h"
#include "platform/qt/chinese_font.h"
#include "platform/qt/display_reach.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_image_control.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_picture_loader.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_timer_control.h"
#include "platform/qt/start_refusal.h"
#include "show/show.h"
#include "window/frm_main.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// What the display offers; `unreachable` says why there is none to show on. Qt would
// abort with a long explanation and a core dump; one line says it better.
vistrama::DisplayReach DisplayToShowOn() {
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    return {.unreachable = "no display to show on (neither DISPLAY nor WAYLAND_DISPLAY is set)",
            .platform = "",
            .refusal = ""};
  }
  return vistrama::ReachDisplay();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vistrama;
  // The process takes the command line before Qt could see it: every argument belongs to
  // the show, also one that looks like an option of Qt's own (-style, -platform).
  PosixProcess process(argc, argv);
  if (const auto answer = CommandLineAnswer(process.Arguments(), VISTRAMA_VERSION)) {
    std::fputs(answer->c_str(), stdout);
    return static_cast<int>(ExitStatus::Normal);
  }
  const DisplayReach display = DisplayToShowOn();
  if (!display.unreachable.empty()) {
    std::fprintf(stderr, "vistrama: %s\n", display.unreachable.c_str());
    return static_cast<int>(ExitStatus::UnhandledFailure);
  }
  // Before Qt starts its threads, so that none of them gets a heap of its own.
  KeepLargeBlocks();
  // Qt takes the platform that answered, not the first of its own list; named on Qt's
  // own command line, so that no program the show starts inherits the choice.
  std::string platformOption = "-platform";
  std::string platform = display.platform;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr, nullptr, nullptr};
  if (!IsSet("QT_QPA_PLATFORM") && !platform.empty()) {
    qtArgv[1] = platformOption.data();
    qtArgv[2] = platform.data();
    qtArgc = 3;
  }
  std::optional<StartRefusal> starting;
  if (!display.platform.empty()) starting.emplace(display.refusal);
  QApplication app(qtArgc, qtArgv);
  starting.reset();
  SayWhenNoChineseFont();

  // The platform services, then the show that uses them, then the window that drives it.
  // All of them live in this frame for the whole run: the program ends through
  // EndProgram, which exits at once, and each object outlives those that refer to it.
  FileTextFiles files(process.Presented());
  QtDialogs dialogs;
  QtScreen screen;
  QtPictureLoader decoder(screen);
  PreparedPictures pictures(decoder);
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, SystemApi()}};

  EventDispatch dispatch(dialogs, [&process](ExitStatus status) { process.EndProgram(status); });
  QtMainWindow frmMain(dispatch, screen);
  frmMain.SetMonitor(&screen.Monitor());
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
