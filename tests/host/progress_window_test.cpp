#include "host/progress_window.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

int endings = 0;
void CountEnding() {
    ++endings;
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

} // namespace
