// The screen kept awake on a bare X server, with no desktop on a session bus: the X
// server's own screen saver, set to start after one idle second, stays off while the
// show runs and starts once it has ended.
#include <gtest/gtest.h>
#include <stdlib.h>

// After gtest: Xlib's macros (None, Status ...) would change gtest's own names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "doubles/scratch_folder.h"
#include "integration/screen_awake/child_process.h"
#include "platform/screen_awake.h"

namespace vistrama {
namespace {

using testing::ChildProcess;
using testing::Within;

int SaverState(Display* display) {
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
  const int state = info->state;
  XFree(info);
  return state;
}

TEST(ScreenAwakeOnX11, TheServersScreenSaverStaysOffWhileTheShowRuns) {
  ChildProcess server(
      {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
  ASSERT_TRUE(server.Started()) << "Xvfb did not start";
  const std::string display = ":" + server.FirstLine();
  ASSERT_NE(display, ":") << "Xvfb gave no display";
  setenv("DISPLAY", display.c_str(), 1);
  const testing::ScratchFolder scratch;
  const std::string noBus = "unix:path=" + scratch.Path() + "/no-bus";
  setenv("DBUS_SESSION_BUS_ADDRESS", noBus.c_str(), 1);

  Display* watcher = XOpenDisplay(display.c_str());
  ASSERT_NE(watcher, nullptr);
  XSetScreenSaver(watcher, 1, 0, DontPreferBlanking, AllowExposures);
  XForceScreenSaver(watcher, ScreenSaverReset);
  XSync(watcher, False);

  std::unique_ptr<ScreenAwake> awake = KeepScreenAwake();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(SaverState(watcher), ScreenSaverOff) << "the screen saver started during the show";
  awake.reset();
  EXPECT_TRUE(Within(20, [watcher] { return SaverState(watcher) == ScreenSaverOn; }))
      << "the screen saver did not start after the show";
  XCloseDisplay(watcher);
}

}  // namespace
}  // namespace vistrama
