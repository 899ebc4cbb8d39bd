// glowhost render --frames, run as users and farm tasks run it.

#include "host/command_line.h"
#include "host/image_io.h"
#include "host/plugin_library.h"
#include "host/progress_window.h"
#include "host/sequence.h"
#include "host_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int FRAMES = 6;

std::string Numbered(const std::string& stem, int frame, const std::string& suffix) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", frame);
    return stem + "." + number + suffix;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

FILETIME LastWrite(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A small shot of the demo, with its inputs written as files.
class SequenceTest : public testing::Test {
  protected:
    void SetUp() override {
        const ProcessResult demo =
            RunGlowhost({"render", "--demo", "--size", "40x24", "--frames", "1-6", "--out",
                         Path("demo.####.tif"), "--write-inputs", Path("in.####")});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
    }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    std::vector<std::string> FileArgs(const std::string& frames, const std::string& out) const {
        return {"render",
                "--frames",
                frames,
                "--frame",
                Path("in.####.frame.tif"),
                "--life",
                Path("in.%04d.life.png"),
                "--mtl",
                Path("in.####.mtl.png"),
                "--out",
                Path(out)};
    }

    ScratchFolder folder_;
};

class SequenceJobs : public SequenceTest, public testing::WithParamInterface<int> {};

TEST_P(SequenceJobs, WritesTheBytesOfOneFrameRuns) {
    std::vector<std::string> args = FileArgs("1-6", "seq.####.tif");
    args.insert(args.end(), {"--jobs", std::to_string(GetParam())});
    const ProcessResult result = RunGlowhost(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Count(result.out, ": done in "), std::size_t{FRAMES}) << result.out;
    EXPECT_NE(result.out.find("6 frames in "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(": 6 done, 0 skipped, 0 failed\n"), std::string::npos) << result.out;

    for (int frame = 1; frame <= FRAMES; ++frame) {
        const std::string single = Path(Numbered("one", frame, ".tif"));
        const ProcessResult one =
            RunGlowhost({"render", "--frame", Path(Numbered("in", frame, ".frame.tif")), "--life",
                         Path(Numbered("in", frame, ".life.png")), "--mtl",
                         Path(Numbered("in", frame, ".mtl.png")), "--out", single});
        ASSERT_EQ(one.exitCode, 0) << one.err;
        const std::string sequenced = ReadText(Path(Numbered("seq", frame, ".tif")));
        EXPECT_EQ(sequenced, ReadText(single)) << "frame " << frame;
        EXPECT_EQ(sequenced, ReadText(Path(Numbered("demo", frame, ".tif"))))
            << "the written inputs glow as the demo's own, frame " << frame;
    }
    EXPECT_NE(ReadText(Path("seq.0001.tif")), ReadText(Path("seq.0006.tif")))
        << "the demo moves from frame to frame";
}

INSTANTIATE_TEST_SUITE_P(FramesInFlight, SequenceJobs, testing::Values(1, 2, 3));

TEST_F(SequenceTest, SkipExistingRendersOnlyTheMissingFrames) {
    ASSERT_EQ(RunGlowhost(FileArgs("1-6", "seq.####.tif")).exitCode, 0);
    std::vector<std::string> contents;
    std::vector<FILETIME> times;
    for (int frame = 1; frame <= FRAMES; ++frame) {
        contents.push_back(ReadText(Path(Numbered("seq", frame, ".tif"))));
        times.push_back(LastWrite(Path(Numbered("seq", frame, ".tif"))));
    }
    DeleteFileA(Path("seq.0002.tif").c_str());
    DeleteFileA(Path("seq.0005.tif").c_str());

    std::vector<std::string> args = FileArgs("1-6", "seq.####.tif");
    args.push_back("--skip-existing");
    const ProcessResult result = RunGlowhost(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("frame 2: done in "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("frame 5: done in "), std::string::npos) << result.out;
    EXPECT_EQ(Count(result.out, " exists\n"), 4u) << result.out;
    EXPECT_NE(result.out.find(": 2 done, 4 skipped, 0 failed\n"), std::string::npos) << result.out;
    for (int frame = 1; frame <= FRAMES; ++frame) {
        const std::string path = Path(Numbered("seq", frame, ".tif"));
        EXPECT_EQ(ReadText(path), contents[std::size_t(frame - 1)]) << frame;
        if (frame != 2 && frame != 5) {
            EXPECT_TRUE(SameTime(LastWrite(path), times[std::size_t(frame - 1)])) << frame;
        }
    }
}

TEST_F(SequenceTest, AFailedFrameIsReportedAndTheOthersGoOn) {
    WriteText(Path("in.0003.frame.tif"), "not an image");
    const ProcessResult result = RunGlowhost(FileArgs("1-6", "seq.####.tif"));
    EXPECT_EQ(result.exitCode, 3) << "the worst code of all frames";
    EXPECT_NE(result.out.find("frame 3: failed (exit 3) in "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(": 5 done, 0 skipped, 1 failed\n"), std::string::npos) << result.out;
    EXPECT_FALSE(FileExists(Path("seq.0003.tif")));
    for (int frame : {1, 2, 4, 5, 6}) {
        EXPECT_TRUE(FileExists(Path(Numbered("seq", frame, ".tif")))) << frame;
    }
}

TEST_F(SequenceTest, StopOnErrorStartsNoFrameAfterTheFirstFailure) {
    WriteText(Path("in.0003.life.png"), "not an image");
    std::vector<std::string> args = FileArgs("1-6", "seq.####.tif");
    args.insert(args.end(), {"--stop-on-error", "--jobs", "1"});
    const ProcessResult result = RunGlowhost(args);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.out.find("frame 3: failed (exit 3)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("not rendered (stopped at the first failure)"), std::string::npos)
        << result.out;
    for (int frame : {4, 5, 6}) {
        EXPECT_FALSE(FileExists(Path(Numbered("seq", frame, ".tif")))) << frame;
    }
}

TEST_F(SequenceTest, StopOnErrorWithFramesSideBySideStopsAfterAFailedWrite) {
    // A folder where frame 3's output should go: its file cannot replace it.
    ASSERT_TRUE(CreateDirectoryA(Path("demo3.0003.tif").c_str(), nullptr));
    const ProcessResult result =
        RunGlowhost({"render", "--demo", "--size", "40x24", "--frames", "1-60", "--out",
                     Path("demo3.####.tif"), "--jobs", "3", "--stop-on-error"});
    RemoveDirectoryA(Path("demo3.0003.tif").c_str());
    EXPECT_EQ(result.exitCode, 3) << result.out;
    EXPECT_NE(result.out.find("frame 3: failed (exit 3)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("not rendered (stopped at the first failure)"), std::string::npos)
        << result.out;
    for (const std::string& name : folder_.Files()) {
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
    }
}

TEST_F(SequenceTest, CtrlCAbandonsTheFramesInFlightAndWritesNothingPartial) {
    // Splats of radius 800 over 1080p frames: each frame renders for a good
    // while, so Ctrl+C finds both frames in flight mid-render.
    ASSERT_EQ(RunGlowhost({"settings", "birthSize=800", "deathSize=800", "--out", Path("big.bin")})
                  .exitCode,
              0);
    RenderCommand command;
    command.plugin = BesideTestProgram("FlareVane.flt");
    command.settings = Path("big.bin");
    command.demo = true;
    command.width = 1920;
    command.height = 1080;
    command.out = Path("long.####.tif");
    for (int frame = 1; frame <= 50; ++frame) {
        command.frames.push_back(frame);
    }
    command.jobs = 2;
    const PluginLibrary library(command.plugin);

    std::thread pressCtrlC([] {
        Sleep(300);
        InterruptGuard::Interrupt(); // once: a second would end the test program
    });
    testing::internal::CaptureStdout();
    const int code = RunSequence(command, library);
    const std::string out = testing::internal::GetCapturedStdout();
    pressCtrlC.join();

    EXPECT_EQ(code, 130);
    EXPECT_GE(Count(out, ": abandoned after "), 1u) << out;
    EXPECT_NE(out.find("not rendered (interrupted)"), std::string::npos) << out;
    for (const std::string& name : folder_.Files()) {
        if (name.rfind("long.", 0) == 0) {
            EXPECT_EQ(name.size(), std::string("long.0001.tif").size()) << "a temporary: " << name;
            EXPECT_EQ(ReadFrameImage(Path(name)).width, 1920) << name;
        }
    }
}

} // namespace
