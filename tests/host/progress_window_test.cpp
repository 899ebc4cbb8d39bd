#include "host/progress_window.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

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
