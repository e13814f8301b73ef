#include "platform/common/event_dispatch.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_window.h"
#include "doubles/recording_events.h"

namespace vistrama {
namespace {

using testing::FakeDialogs;
using testing::RecordingEvents;

class EventDispatchTest : public ::testing::Test {
 protected:
  EventDispatchTest() { dispatch.SetHandlers(events); }

  FakeDialogs dialogs;
  RecordingEvents events;
  std::optional<ExitStatus> exitStatus;
  EventDispatch dispatch{dialogs, [this](ExitStatus status) { exitStatus = status; }};
};

TEST_F(EventDispatchTest, RunsTheHandlerAndGoesOn) {
  dispatch.Run([](FormEvents& handlers) { handlers.Form_DblClick(); });
  EXPECT_EQ(events.calls, std::vector<std::string>{"Form_DblClick"});
  EXPECT_TRUE(dialogs.standardErrors.empty());
  EXPECT_FALSE(exitStatus);
}

struct EscapingThrow {
  const char* name;
  void (*raise)();
  std::int32_t number;
  const char* description;
};

void PrintTo(const EscapingThrow& c, std::ostream* os) {
  *os << c.name;
}

class EscapingFailureTest : public EventDispatchTest,
                            public ::testing::WithParamInterface<EscapingThrow> {};

TEST_P(EscapingFailureTest, ShowsTheStandardErrorAndEnds) {
  dispatch.Run([](FormEvents&) { GetParam().raise(); });
  ASSERT_EQ(dialogs.standardErrors.size(), 1u);
  EXPECT_EQ(dialogs.standardErrors[0].Number(), GetParam().number);
  EXPECT_EQ(dialogs.standardErrors[0].Description(), GetParam().description);
  EXPECT_EQ(exitStatus, ExitStatus::UnhandledFailure);
}

INSTANTIATE_TEST_SUITE_P(
    Throws, EscapingFailureTest,
    ::testing::Values(
        EscapingThrow{"FileNotFound", [] { Raise(FailureNumber::FileNotFound); }, 53,
                      "File not found"},
        EscapingThrow{"OwnNumber", [] { throw Failure(1234, "Own words"); }, 1234, "Own words"},
        EscapingThrow{"BadAlloc", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
        EscapingThrow{"StdException", [] { throw std::runtime_error("x"); }, 51, "Internal error"},
        EscapingThrow{"NotAnException", [] { throw 42; }, 51, "Internal error"}),
    [](const auto& info) { return info.param.name; });

TEST_F(EventDispatchTest, LoadFailureIsReportedLikeAnyOther) {
  struct FailingLoad : RecordingEvents {
    void Form_Load() override { Raise(FailureNumber::InvalidPicture); }
  } failingLoad;
  dispatch.SetHandlers(failingLoad);
  dispatch.RunLoad();
  ASSERT_EQ(dialogs.standardErrors.size(), 1u);
  EXPECT_EQ(dialogs.standardErrors[0].Number(), 481);
  EXPECT_EQ(exitStatus, ExitStatus::UnhandledFailure);
}

TEST_F(EventDispatchTest, TicksWaitForTheLoadEventToFinish) {
  dispatch.RunTick();
  dispatch.RunLoad();
  dispatch.RunTick();
  EXPECT_EQ(events.calls, (std::vector<std::string>{"Form_Load", "ShowTimer_Timer"}));
}

TEST_F(EventDispatchTest, EventsAfterAnEscapedFailureAreDropped) {
  dispatch.RunLoad();
  dispatch.Run([](FormEvents&) { Raise(FailureNumber::Overflow); });
  dispatch.RunTick();
  dispatch.Run([](FormEvents& handlers) { handlers.Form_DblClick(); });
  EXPECT_EQ(events.calls, std::vector<std::string>{"Form_Load"});
  EXPECT_EQ(dialogs.standardErrors.size(), 1u);
}

}  // namespace
}  // namespace vistrama
