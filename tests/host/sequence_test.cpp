// glowhost render --frames, run as users and farm tasks run it.

#include "core/available_cpus.h"
#include "core/image_filter_glow.h"
#include "core/render_options.h"
#include "host/command_line.h"
#include "host/commands.h"
#include "host/demo_scene.h"
#include "host/frame_render.h"
#include "host/host_error.h"
#include "host/image_io.h"
#include "host/plugin_library.h"
#include "host/progress_window.h"
#include "host/sequence.h"
#include "host/thread_budget.h"
#include "host_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Matches the "1-6" range that SetUp renders.
constexpr int FRAMES = 6;

// Builds a four-digit numbered name in the form that #### and %04d expand to; for example, ("seq",
// 3, ".tif") gives "seq.0003.tif".
std::string Numbered(const std::string& stem, int frame, const std::string& suffix) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", frame);
    return stem + "." + number + suffix;
}

// Counts occurrences, overlapping ones included, because each search restarts one character past
// the last match: Count("aaa", "aa") is 2. An empty text gives 0.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// data is value-initialised, so if the attribute query fails the returned time is all zero.
FILETIME LastWrite(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// A FILETIME is two 32-bit halves, so both must match.
bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A small shot of the demo, with its inputs written as files.
class SequenceTest : public testing::Test {
  protected:
    // Renders six demo frames of 40 by 24 to demo.NNNN.tif. It also writes each frame's inputs as
    // in.NNNN.frame.tif, .life.png and .mtl.png, which the tests then render from as files.
    void SetUp() override {
        const ProcessResult demo =
            RunGlowhost({"render", "--demo", "--size", "40x24", "--frames", "1-6", "--out",
                         Path("demo.####.tif"), "--write-inputs", Path("in.####")});
        ASSERT_EQ(demo.exitCode, 0) << demo.err;
    }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // The input patterns mix #### and %04d, so each sequence run resolves both spellings.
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

// Parameterised on the --jobs value, the number of frames rendered side by side.
class SequenceJobs : public SequenceTest, public testing::WithParamInterface<int> {};

// Each frame of the sequence must be byte-identical to a one-frame run on the same inputs, and to
// the demo's own output. This holds whatever the number of frames in flight.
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
    // Keeps the check above from passing on six identical frames.
    EXPECT_NE(ReadText(Path("seq.0001.tif")), ReadText(Path("seq.0006.tif")))
        << "the demo moves from frame to frame";
}

// One, two and three frames in flight.
INSTANTIATE_TEST_SUITE_P(FramesInFlight, SequenceJobs, testing::Values(1, 2, 3));

// After a full run, frames 2 and 5 are deleted. A run with --skip-existing must render only those
// two, report the other four as existing, and leave them untouched.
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
        // Frames 2 and 5 were written again, so only their contents are compared, not their times.
        if (frame != 2 && frame != 5) {
            EXPECT_TRUE(SameTime(LastWrite(path), times[std::size_t(frame - 1)])) << frame;
        }
    }
}

TEST_F(SequenceTest, AFailedFrameIsReportedAndTheOthersGoOn) {
    // Frame 3's frame input is no longer an image, so that one frame fails with exit 3.
    WriteText(Path("in.0003.frame.tif"), "not an image");
    const ProcessResult result = RunGlowhost(FileArgs("1-6", "seq.####.tif"));
    // The run's exit code is the worst of its frames' codes, here 3.
    EXPECT_EQ(result.exitCode, 3) << "the worst code of all frames";
    EXPECT_NE(result.out.find("frame 3: failed (exit 3) in "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(": 5 done, 0 skipped, 1 failed\n"), std::string::npos) << result.out;
    EXPECT_FALSE(FileExists(Path("seq.0003.tif")));
    for (int frame : {1, 2, 4, 5, 6}) {
        EXPECT_TRUE(FileExists(Path(Numbered("seq", frame, ".tif")))) << frame;
    }
}

// With one job the frames run in order, so --stop-on-error must leave frames 4 to 6 unrendered
// after frame 3 fails.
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
    // Sixty frames with three jobs, so frames remain unstarted when frame 3's write fails.
    const ProcessResult result =
        RunGlowhost({"render", "--demo", "--size", "40x24", "--frames", "1-60", "--out",
                     Path("demo3.####.tif"), "--jobs", "3", "--stop-on-error"});
    // The folder is removed right after the run so that it does not outlast the test, whatever the
    // results.
    RemoveDirectoryA(Path("demo3.0003.tif").c_str());
    EXPECT_EQ(result.exitCode, 3) << result.out;
    EXPECT_NE(result.out.find("frame 3: failed (exit 3)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("not rendered (stopped at the first failure)"), std::string::npos)
        << result.out;
    // No temporary .partial output may remain after the stop.
    for (const std::string& name : folder_.Files()) {
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
    }
}

// The run happens in this process so that InterruptGuard can be triggered from a second thread.
// The settings use splat sizes of 800, and there are 50 frames at 1920 by 1080 with two jobs.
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
    // RunSequence prints to this process's stdout, so it is captured for the checks.
    testing::internal::CaptureStdout();
    const int code = RunSequence(command, library);
    const std::string out = testing::internal::GetCapturedStdout();
    // Joined only after the run returns, so the interrupt has surely fired.
    pressCtrlC.join();

    // 130 is the exit code expected from an interrupted run.
    EXPECT_EQ(code, 130);
    EXPECT_GE(Count(out, ": abandoned after "), 1u) << out;
    EXPECT_NE(out.find("not rendered (interrupted)"), std::string::npos) << out;
    for (const std::string& name : folder_.Files()) {
        // A prefix test: rfind from position 0 matches only at the start.
        if (name.rfind("long.", 0) == 0) {
            // Any file left must carry a final frame name, not a longer temporary one, and must
            // read back as a whole 1920-wide frame.
            EXPECT_EQ(name.size(), std::string("long.0001.tif").size()) << "a temporary: " << name;
            EXPECT_EQ(ReadFrameImage(Path(name)).width, 1920) << name;
        }
    }
}

// A demo shot of `frames` small frames, run in this process.
RenderCommand DemoShot(const std::string& out, int frames, int jobs) {
    // Returns a command for a small in-process demo render; quiet is set so that the run prints
    // nothing but its per-frame lines.
    RenderCommand command;
    command.plugin = BesideTestProgram("FlareVane.flt");
    command.demo = true;
    command.width = 40;
    command.height = 24;
    command.out = out;
    command.quiet = true;
    for (int frame = 1; frame <= frames; ++frame) {
        command.frames.push_back(frame);
    }
    command.jobs = jobs;
    return command;
}

// Renderer starts as a system short of threads makes them: the start of
// this number (from 1) fails, and every later one.
std::atomic<int> rendererStarts{0};
// The number, counted from 1, of the first start that fails; every start from it on fails too.
std::atomic<int> failingRendererStart{0};

// fetch_add returns the count before this start, so adding 1 numbers this start from 1. With
// failingRendererStart 2, start 1 runs its work on a jthread and start 2 throws the same
// system_error that a real thread start reports when the system has no thread to give.
std::jthread StartRendererUntilExhausted(std::function<void()> work) {
    if (rendererStarts.fetch_add(1) + 1 >= failingRendererStart.load()) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no thread");
    }
    return std::jthread(std::move(work));
}

// For a failure at start 1, 2 or 3 of a three-job run, RunSequence must throw a HostError with
// EXIT_FAILED. It must try no further start, and it must leave no fail* file behind.
TEST_F(SequenceTest, ARendererThreadThatCannotStartEndsTheRunWithAnError) {
    for (const int failing : {1, 2, 3}) {
        const std::string out = "fail" + std::to_string(failing) + ".####.tif";
        const RenderCommand command = DemoShot(Path(out), 6, 3);
        const PluginLibrary library(command.plugin);
        // Both counters are reset for each case, because they are globals shared across cases.
        rendererStarts = 0;
        failingRendererStart = failing;
        try {
            RunSequence(command, library, &StartRendererUntilExhausted);
            ADD_FAILURE() << "start " << failing << " failed, yet the run went on";
        } catch (const HostError& error) {
            EXPECT_EQ(error.Code(), EXIT_FAILED) << failing;
            EXPECT_NE(std::string(error.what()).find("cannot start a thread to render frames"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(rendererStarts.load(), failing) << "no start is tried after one fails";
        for (const std::string& name : folder_.Files()) {
            EXPECT_NE(name.rfind("fail", 0), 0u) << "written: " << name;
        }
    }
    // The same command with threads to spare renders every frame.
    const RenderCommand command = DemoShot(Path("ok.####.tif"), 6, 3);
    const PluginLibrary library(command.plugin);
    rendererStarts = 0;
    // With the failure set at start 4, the run passes only if it needs at most three starts for
    // three jobs.
    failingRendererStart = 4;
    testing::internal::CaptureStdout();
    const int code = RunSequence(command, library, &StartRendererUntilExhausted);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << printed;
    EXPECT_EQ(Count(printed, ": done in "), std::size_t{FRAMES}) << printed;
}

// For every CPU count up to 130, the default jobs stay within 1 to 8, and jobs times render
// threads never exceed the CPUs. A thread count given by hand is returned unchanged.
TEST(ThreadBudget, FramesInFlightTimesRenderThreadsStayWithinTheCpus) {
    for (int cpus = 1; cpus <= 130; ++cpus) {
        const int jobs = DefaultJobs(cpus, 0);
        const int threads = RenderThreadsPerFilter(cpus, jobs, 0);
        EXPECT_GE(jobs, 1);
        EXPECT_LE(jobs, 8) << "each frame in flight holds copies of the frame";
        EXPECT_GE(threads, 1);
        EXPECT_LE(jobs * threads, cpus) << cpus << " CPUs";
        for (int byHand : {1, 2, 3, 16}) {
            EXPECT_EQ(RenderThreadsPerFilter(cpus, jobs, byHand), byHand);
            const int jobsForThreads = DefaultJobs(cpus, byHand);
            EXPECT_GE(jobsForThreads, 1);
            if (byHand <= cpus) {
                EXPECT_LE(jobsForThreads * byHand, cpus) << cpus << " CPUs, --threads " << byHand;
            }
        }
    }
    const struct {
        int cpus, jobs, threads, expected;
    } shares[] = {
        {64, 8, 0, 8}, {64, 3, 0, 21}, {2, 8, 0, 1}, {2, 1, 0, 2}, {8, 8, 0, 1}, {8, 2, 5, 5},
    };
    for (const auto& share : shares) {
        EXPECT_EQ(RenderThreadsPerFilter(share.cpus, share.jobs, share.threads), share.expected)
            << share.cpus << " CPUs, " << share.jobs << " jobs";
    }
    // 64 CPUs are capped at 8 jobs; with 16 threads each, 64 / 16 = 4 jobs.
    EXPECT_EQ(DefaultJobs(64, 0), 8);
    EXPECT_EQ(DefaultJobs(2, 0), 2);
    EXPECT_EQ(DefaultJobs(64, 16), 4);
}

// The threads that a render starts, counted as the filter starts its
// helpers: each start runs the helper on a thread of its own.
std::atomic<int> helpersStarted{0};

// Counts each helper start before handing the work to a plain std::thread.
std::thread CountedStart(std::function<void()> work) {
    ++helpersStarted;
    return std::thread(std::move(work));
}

// What glowhost tells the filter reaches its render: the renderer effect
// answers with the threads given (0: it sets no budget, and the filter takes
// the CPUs the process may run on), and threads set on the filter itself win.
TEST(RenderThreadsBudget, TheRendererEffectTellsTheFilterItsThreads) {
    // The thread count a render can reach is capped at MAX_RENDER_THREADS. Helpers are the threads
    // minus the calling one, so a budget of 3 expects 2 helpers. A budget of 40 expects the cap
    // minus 1, and with the filter's own 2 it expects 1.
    const int cpus = std::min(glow::AvailableCpuCount(), glow::MAX_RENDER_THREADS);
    const struct {
        int given;     // by glowhost, through the renderer effect
        int filterOwn; // set on the filter itself; 0: none
        int helpers;   // threads started besides the calling one
    } renders[] = {
        {1, 0, 0}, {3, 0, 2}, {0, 0, cpus - 1}, {3, 2, 1}, {40, 0, glow::MAX_RENDER_THREADS - 1},
    };
    // A 320 by 180 still demo frame, drawn once and glowed by every case.
    const RenderedScene scene = DrawDemoScene(320, 180, 1, DEMO_STILL_FRAME);
    for (const auto& render : renders) {
        ImageFilter_Glow filter;
        filter.SetRenderOptions(
            {.threads = render.filterOwn, .minSharedRowUpdates = 0, .threadStarter = CountedStart});
        // Reset per case, because the counter is global.
        helpersStarted = 0;
        ProgressWindow window(false);
        const std::optional<FrameImage> glowed = GlowScene(filter, scene, window, render.given);
        ASSERT_TRUE(glowed.has_value());
        // Guards against a render that returns unchanged pixels.
        ASSERT_NE(glowed->pixels, scene.frame.pixels) << "the scene must glow";
        EXPECT_EQ(helpersStarted.load(), render.helpers)
            << "given " << render.given << ", the filter's own " << render.filterOwn;
    }
}

} // namespace
