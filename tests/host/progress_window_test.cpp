#include "host/progress_window.h"

#include "host/host_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

int endings = 0;
int endingCode = 0;
std::string endingCause;
void CountEnding(int code, const char* cause) {
    ++endings;
    endingCode = code;
    endingCause = cause;
}

TEST(ProgressWindow, FirstInterruptStopsAtTheNextRowASecondEndsAtOnce) {
    ProgressWindow window(false);
    endings = 0;
    {
        const InterruptGuard guard(CountEnding);
        std::int32_t flag = 0;
        InterruptGuard::Interrupt();
        EXPECT_EQ(endings, 0);
        SendMessageA(window.Handle(), 1057, 0, reinterpret_cast<LPARAM>(&flag));
        EXPECT_EQ(flag, 1);
        EXPECT_TRUE(window.Aborted());
        InterruptGuard::Interrupt();
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(endingCode, EXIT_ABORTED);
    }
    InterruptGuard::Interrupt(); // no render guarded: nothing to end
    EXPECT_EQ(endings, 1);
}

TEST(ProgressWindow, SetsTheAbortFlagOnlyOnceAskedTo) {
    ProgressWindow window(false);
    ASSERT_NE(window.Handle(), nullptr);
    std::int32_t flag = 0;
    SendMessageA(window.Handle(), 1056, 3, 9);
    SendMessageA(window.Handle(), 1057, 0, reinterpret_cast<LPARAM>(&flag));
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(window.Aborted());

    window.RequestAbort();
    SendMessageA(window.Handle(), 1056, 4, 9);
    SendMessageA(window.Handle(), 1057, 0, reinterpret_cast<LPARAM>(&flag));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(window.Aborted());
}

struct ConsoleEventCase {
    const char* name;
    DWORD event;
    int code;
    const char* cause;
};

class ConsoleEvents : public testing::TestWithParam<ConsoleEventCase> {};

// The console's close, logoff and shutdown events give no time for a row to
// finish: with or without a render in progress, they end glowhost at once,
// each with its own code.
TEST_P(ConsoleEvents, EndGlowhostAtOnceWithTheEventsCode) {
    const ConsoleEventCase& event = GetParam();
    endings = 0;
    {
        const InterruptGuard guard(CountEnding);
        EXPECT_TRUE(InterruptGuard::ConsoleEvent(event.event));
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(endingCode, event.code);
        EXPECT_EQ(endingCause, event.cause);
    }
    // Without a guard, only once the run has asked for it.
    EXPECT_FALSE(InterruptGuard::ConsoleEvent(event.event));
    InterruptGuard::HandleConsoleEventsForTheRun(CountEnding);
    EXPECT_TRUE(InterruptGuard::ConsoleEvent(event.event));
    InterruptGuard::HandleConsoleEventsForTheRun(nullptr);
    EXPECT_EQ(endings, 2);
    EXPECT_EQ(endingCode, event.code);
}

std::string NameOf(const testing::TestParamInfo<ConsoleEventCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    CloseLogoffShutdown, ConsoleEvents,
    testing::Values(ConsoleEventCase{"close", CTRL_CLOSE_EVENT, EXIT_HANGUP, "the console closed"},
                    ConsoleEventCase{"logoff", CTRL_LOGOFF_EVENT, EXIT_TERMINATED, "logoff"},
                    ConsoleEventCase{"shutdown", CTRL_SHUTDOWN_EVENT, EXIT_TERMINATED, "shutdown"}),
    NameOf);

// Ctrl+C outside a guarded render (a frame being written, say) ends the run
// with 130 once the run has asked for it, instead of the system's default,
// which would leave the temporary file behind.
TEST(ConsoleEvents, CtrlCOutsideARenderEndsTheRunWith130) {
    endings = 0;
    EXPECT_FALSE(InterruptGuard::ConsoleEvent(CTRL_C_EVENT));
    InterruptGuard::HandleConsoleEventsForTheRun(CountEnding);
    EXPECT_TRUE(InterruptGuard::ConsoleEvent(CTRL_C_EVENT));
    InterruptGuard::HandleConsoleEventsForTheRun(nullptr);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(endingCode, EXIT_ABORTED);
    EXPECT_EQ(endingCause, "interrupted");
}

} // namespace
