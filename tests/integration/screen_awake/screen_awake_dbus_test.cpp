// The screen kept awake through the desktop's services on a private session bus, with a
// stub of each service that logs what it is asked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "doubles/scratch_folder.h"
#include "integration/screen_awake/child_process.h"
#include "platform/screen_awake.h"

namespace vistrama {
namespace {

using testing::ChildProcess;
using testing::Within;

std::string Read(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One bus for the tests of a process: the D-Bus library reads the session bus's address
// once a process.
class ScreenAwakeOverDBus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new ChildProcess(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"});
    const std::string address = bus_->FirstLine();
    if (!address.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }

  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }

  // The stub serving `stubArgument` on the bus, for this test.
  void ServeStub(const std::string& stubArgument) {
    ASSERT_TRUE(bus_->Started()) << "dbus-daemon did not start";
    ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "dbus-daemon gave no address";
    std::vector<std::string> stub = {VISTRAMA_SCREEN_SAVER_STUB};
    if (!stubArgument.empty()) stub.push_back(stubArgument);
    stub.push_back(log_);
    stub_ = std::make_unique<ChildProcess>(stub);
    ASSERT_TRUE(Within(20, [this] { return Read(log_).starts_with("ready\n"); }))
        << "the stub service did not come up: " << Read(log_);
  }

  bool Logged(const std::string& line) const {
    return Within(20, [&] { return Read(log_).find(line + "\n") != std::string::npos; });
  }

  std::string Log() const { return Read(log_); }

 private:
  testing::ScratchFolder scratch_;
  std::string log_ = scratch_.Path() + "/calls";
  std::unique_ptr<ChildProcess> stub_;
  static ChildProcess* bus_;
};

ChildProcess* ScreenAwakeOverDBus::bus_ = nullptr;

TEST_F(ScreenAwakeOverDBus, TheScreenSaverServiceIsInhibitedUntilTheShowEnds) {
  ServeStub("");
  std::unique_ptr<ScreenAwake> awake = KeepScreenAwake();
  EXPECT_TRUE(Logged("Inhibit Vistrama | A slide show is running | 42")) << Log();
  EXPECT_EQ(Log().find("UnInhibit"), std::string::npos) << Log();
  awake.reset();
  EXPECT_TRUE(Logged("UnInhibit 42")) << Log();
}

TEST_F(ScreenAwakeOverDBus, ThePortalInhibitsIdlenessWhereNoScreenSaverServiceAnswers) {
  ServeStub("--portal");
  std::unique_ptr<ScreenAwake> awake = KeepScreenAwake();
  EXPECT_TRUE(Logged("Inhibit [] 8 | A slide show is running")) << Log();
  awake.reset();
  EXPECT_TRUE(Logged("Close")) << Log();
}

}  // namespace
}  // namespace vistrama
