// A crash in a real process: the test program runs each case in a child of
// its own (a death test), which installs the crash exit and then crashes
// while a file is being written.

#include "host/atomic_file.h"
#include "host/crash_exit.h"
#include "host/host_error.h"
#include "host_test_files.h"

#include "sdk/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A write to a page that may not be touched. (Not to address 0: Wine run as
// root maps the lowest pages, so that a null write does not fault there.)
void Fault() {
    int* volatile forbidden =
        static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
    *forbidden = 1;
}

struct CrashCase {
    const char* name;
    void (*crash)();
    const char* cause; // as the line gives it, a regular expression
};

// A folder that the death test's child finds under the same name.
std::string CrashFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    return std::string(base) + "glowhost-crash-exit-test";
}

void EmptyFolder(const std::string& folder) {
    for (const std::string& name : FilesIn(folder)) {
        DeleteFileA((folder + "\\" + name).c_str());
    }
}

class CrashExitDeathTest : public testing::TestWithParam<CrashCase> {};

// Whatever crashes, on whichever thread: the temporary file is gone, the
// output is as it was, one line says so, and the exit code is the crash's.
TEST_P(CrashExitDeathTest, RemovesTheTemporaryFilesSaysSoAndExitsCrashed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = CrashFolder();
    CreateDirectoryA(folder.c_str(), nullptr);
    EmptyFolder(folder);
    const std::string out = folder + "\\out.tif";
    WriteText(out, "the finished frame");

    void (*crash)() = GetParam().crash;
    EXPECT_EXIT(
        {
            InstallCrashExit();
            ReplaceWithCompleteFile(out, [crash](FileSink& file) {
                const std::string half = "half a frame";
                file.Write(half.data(), half.size());
                crash();
            });
        },
        testing::ExitedWithCode(EXIT_CRASHED),
        std::string("glowhost: crashed \\(") + GetParam().cause +
            "\\); the frames in progress are not written");

    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"out.tif"});
    EXPECT_EQ(ReadText(out), "the finished frame");
    EmptyFolder(folder);
    RemoveDirectoryA(folder.c_str());
}

std::string NameOf(const testing::TestParamInfo<CrashCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashExitDeathTest,
    testing::Values(CrashCase{"faultOnTheMainThread", Fault, "exception 0xC0000005"},
                    CrashCase{"faultOnAnotherThread", [] { std::thread(Fault).join(); },
                              "exception 0xC0000005"},
                    CrashCase{"exceptionLeavingAThread",
                              [] {
                                  std::thread([] {
                                      throw std::runtime_error("nobody catches this");
                                  }).join();
                              },
                              "uncaught C\\+\\+ exception"},
                    CrashCase{"abort", [] { std::abort(); }, "abort"}),
    NameOf);

} // namespace
