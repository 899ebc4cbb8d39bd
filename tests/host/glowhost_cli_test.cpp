// glowhost.exe run as a process, the way users and scripts call it.

#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "host/image_io.h"
#include "host_test_files.h"
#include "support/fake_scene.h"
#include "support/recording_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// This is the size of every fixture input; small.tif is made one column narrower to give a size
// mismatch.
constexpr int W = 24;
constexpr int H = 16;

// Input files for render: a 16-bit frame, its life bytes and its
// material-effects bytes, with particles at a few places.
class CliTest : public testing::Test {
  public:
    // The inputs are written before each test body runs. There are three particle pixels with life
    // 255, 100 and 30, and the all-zero material-effects image puts every pixel on effect channel
    // 0.
    CliTest()
        : frame_(PatternFrame(W, H)), life_(FilledBytes(W, H, 0)), mtl_(FilledBytes(W, H, 0)) {
        // Bytes are indexed as y * W + x, so the particles sit at (4, 3), (17, 9) and (17, 10).
        life_.bytes[3 * W + 4] = 255;
        life_.bytes[9 * W + 17] = 100;
        life_.bytes[10 * W + 17] = 30;
        WriteFiles();
    }

    // Tests that change life_ or mtl_ call this again, because the files hold only what was last
    // written.
    void WriteFiles() {
        WriteFrameImage(Path("frame.tif"), frame_);
        WriteGreyPng(Path("life.png"), life_);
        WriteGreyPng(Path("mtl.png"), mtl_);
    }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // Arguments 2 and 4 are the frame and life paths, and the failure cases replace them by index,
    // so this order must stay as it is.
    std::vector<std::string> RenderArgs(const std::string& out) const {
        return {"render", "--frame",       Path("frame.tif"), "--life", Path("life.png"),
                "--mtl",  Path("mtl.png"), "--out",           out};
    }

  protected:
    // The frame as the core glows it with default settings.
    std::vector<BMM_Color_64> GlowedByTheCore() const {
        // Builds the same scene in memory and runs the filter class directly, so that the
        // process's output can be compared with the core's own result.
        Bitmap bitmap(W, H);
        for (int y = 0; y < H; ++y) {
            bitmap.PutPixels(0, y, W, frame_.pixels.data() + y * W);
        }
        // The channel is added with one byte per pixel and filled with mtl_'s W * H bytes in the
        // same row-major order as the frame rows.
        std::uint8_t* channel = bitmap.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
        std::memcpy(channel, mtl_.bytes.data(), mtl_.bytes.size());
        LifeImage life(W, H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                life.Set(x, y, life_.bytes[std::size_t(y) * W + std::size_t(x)]);
            }
        }
        // The life image reaches the filter through FakeCore, under RENDERER_CLASS_NAME. A
        // RecordingWindow supplies the handle that Render takes.
        FakeCore core;
        core.AddEffect(RENDERER_CLASS_NAME, &life);
        ImageFilter_Glow filter;
        filter.SetSource(&bitmap);
        RecordingWindow window;
        filter.Render(window.Handle());
        // The result is read back row by row after Render, because the filter writes it into the
        // bitmap's storage.
        std::vector<BMM_Color_64> pixels(std::size_t{W} * H);
        for (int y = 0; y < H; ++y) {
            bitmap.Storage()->ReadPixels(0, y, W, pixels.data() + y * W);
        }
        return pixels;
    }

    ScratchFolder folder_;
    FrameImage frame_;
    ByteImage life_;
    ByteImage mtl_;
};

TEST_F(CliTest, InfoPrintsTheLibraryAndItsClass) {
    const ProcessResult result = RunGlowhost({"info"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The text is compared exactly, including the version and class ids the library reports, so
    // any change to the library's descriptor must be made here too.
    EXPECT_EQ(result.out, "LibDescription: FlareVane Glow\n"
                          "LibVersion: 0x23281500\n"
                          "classes: 1\n"
                          "class 0: name \"FlareVane Glow\", category \"Image Filter\", super "
                          "class 0x0E00, class id (0x330760F3, 0x00000000), public\n");
}

TEST_F(CliTest, RenderedTiffIsTheGlowedFrameBitForBit) {
    const ProcessResult result = RunGlowhost(RenderArgs(Path("out.tif")));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<BMM_Color_64> expected = GlowedByTheCore();
    // Keeps the test from passing when nothing glowed: the core must have changed the frame.
    ASSERT_NE(expected, frame_.pixels);
    EXPECT_EQ(ReadFrameImage(Path("out.tif")).pixels, expected);
}

TEST_F(CliTest, WithoutParticlesTheTiffIsTheInputBitForBit) {
    // With no particle pixels, the output must equal the input exactly.
    life_ = FilledBytes(W, H, 0);
    WriteFiles();
    ASSERT_EQ(RunGlowhost(RenderArgs(Path("out.tif"))).exitCode, 0);
    EXPECT_EQ(ReadFrameImage(Path("out.tif")).pixels, frame_.pixels);
}

TEST_F(CliTest, SettingsBlocksAreWrittenPrintedAndUsed) {
    ProcessResult result = RunGlowhost(
        {"settings", "birthSize=0", "deathSize=0", "sizeCurve=0.2,1,0.8", "--out", Path("s.bin")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A settings block is 96 bytes; the failure cases below refuse 95 bytes and a longer file.
    EXPECT_EQ(ReadText(Path("s.bin")).size(), 96u);

    result = RunGlowhost({"settings", "--from", Path("s.bin")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\nbirthSize=0\ndeathSize=0\n"), std::string::npos) << result.out;
    // A middle curve value of 1 is printed back as ease-out.
    EXPECT_NE(result.out.find("\nsizeCurve=0.2,ease-out,0.8\n"), std::string::npos) << result.out;
    // The printed block starts with its version line, so the match must be at position 0.
    EXPECT_EQ(result.out.rfind("version=1001\n", 0), 0u) << result.out;

    // Radius 0 everywhere: the render leaves the frame as it was.
    std::vector<std::string> args = RenderArgs(Path("out.tif"));
    // --settings is given after --out here, so the order of options does not matter.
    args.insert(args.end(), {"--settings", Path("s.bin")});
    ASSERT_EQ(RunGlowhost(args).exitCode, 0);
    EXPECT_EQ(ReadFrameImage(Path("out.tif")).pixels, frame_.pixels);
}

TEST_F(CliTest, DemoWritesTheGlowedAndTheOriginalFrame) {
    const ProcessResult result =
        RunGlowhost({"render", "--demo", "--size", "160x90", "--seed", "7", "--out",
                     Path("demo.png"), "--before", Path("before.tif")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Each written path is printed on its own line, the output first.
    EXPECT_EQ(result.out, Path("demo.png") + "\n" + Path("before.tif") + "\n");
    const FrameImage before = ReadFrameImage(Path("before.tif"));
    EXPECT_EQ(before.width, 160);
    EXPECT_EQ(before.height, 90);
    // before.tif is the frame before glowing, so the two files must differ.
    EXPECT_NE(ReadFrameImage(Path("demo.png")).pixels, ReadFrameImage(Path("before.tif")).pixels);
}

// Waits for another process's dialog with this caption; null after a while.
HWND AwaitDialog(const char* caption) {
    // 400 tries of 25 ms give about ten seconds before the wait gives up.
    for (int tries = 0; tries < 400; ++tries) {
        // '#32770' is the window class of standard dialog boxes, so the dialog is found by its
        // caption.
        HWND dialog = FindWindowA("#32770", caption);
        if (dialog != nullptr && IsWindowVisible(dialog)) {
            return dialog;
        }
        Sleep(25);
    }
    return nullptr;
}

void ClickInDialog(const char* caption, int id) {
    HWND dialog = AwaitDialog(caption);
    ASSERT_NE(dialog, nullptr) << caption;
    // PostMessage does not wait for the dialog to handle the click, so this thread is not blocked
    // while the other process closes the dialog.
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

TEST_F(CliTest, SetupWritesTheBlockWhenAcceptedAndNothingWhenCancelled) {
    // The lambda runs while the process is alive and clicks in its dialog. Cancel must leave no
    // settings file.
    ProcessResult result = RunGlowhostWhile({"setup", "--settings", Path("setup.bin")},
                                            [] { ClickInDialog("FlareVane Glow", IDCANCEL); });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("cancelled"), std::string::npos) << result.out;
    EXPECT_FALSE(FileExists(Path("setup.bin")));

    result = RunGlowhostWhile({"setup", "--settings", Path("setup.bin")},
                              [] { ClickInDialog("FlareVane Glow", IDOK); });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    result = RunGlowhost({"settings", "--from", Path("setup.bin")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Accepting the defaults stores the death colour as the swatch gives it back.
    EXPECT_NE(result.out.find("\ndeathColor=255,255,255,0\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\ncolorSource=material\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\neffectChannel=0\n"), std::string::npos) << result.out;
}

TEST_F(CliTest, SetupCancelledAfterACurveEditKeepsTheCurveAndSaysSo) {
    const ProcessResult result = RunGlowhostWhile({"setup", "--settings", Path("curve.bin")}, [] {
        ClickInDialog("FlareVane Glow", 1015); // the size row's curve button
        HWND editor = AwaitDialog("Interpolation Curve");
        ASSERT_NE(editor, nullptr);
        // In the editor, the same id 1015 is the low-clip field. Enter commits its new text before
        // OK is clicked.
        HWND lowClip = GetDlgItem(editor, 1015);
        SendMessageA(lowClip, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("0.25"));
        PostMessageA(lowClip, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(GetDlgItem(editor, IDOK), BM_CLICK, 0, 0);
        // Waits up to ten seconds for the editor to close, so that the main dialog's Cancel comes
        // only after the curve is stored.
        for (int tries = 0; tries < 400 && IsWindow(editor); ++tries) {
            Sleep(25);
        }
        ClickInDialog("FlareVane Glow", IDCANCEL);
    });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Even after Cancel, a curve edit writes the block and says so.
    EXPECT_NE(result.out.find("cancelled, but the curve editor changed sizeCurve; wrote"),
              std::string::npos)
        << result.out;
    const ProcessResult block = RunGlowhost({"settings", "--from", Path("curve.bin")});
    // The low clip of 0.25 shows up as the first value of sizeCurve.
    EXPECT_NE(block.out.find("\nsizeCurve=0.25,"), std::string::npos) << block.out;
}

TEST_F(CliTest, AboutShowsTheAboutBoxUntilClosed) {
    const ProcessResult result =
        RunGlowhostWhile({"about"}, [] { ClickInDialog("About Glow Image Filter", IDOK); });
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// A plug-in that faults in the middle of a sequence, on a renderer thread:
// the frames written before are complete, nothing after is written, no
// temporary file stays, and the exit code is above every frame's.
TEST_F(CliTest, ACrashInASequenceEndsItWithTheCrashCodeAndNoPartialFiles) {
    const ProcessResult result = RunGlowhost(
        {"render", "--demo", "--size", "32x18", "--frames", "1-6", "--jobs", "1", "--plugin",
         BesideTestProgram("crashing_glow.flt"), "--out", Path("out.####.tif")});
    // With --jobs 1 the frames are rendered one after another, so the third render, the one at
    // which the plug-in faults, is frame 3, and only frames 1 and 2 exist afterwards.
    EXPECT_EQ(result.exitCode, 70) << result.err;
    EXPECT_EQ(result.err,
              "glowhost: crashed (exception 0xC0000005); the frames in progress are not written\n");
    // The fixture's own three inputs are listed too, because they share the folder.
    EXPECT_EQ(folder_.Files(), (std::vector<std::string>{"frame.tif", "life.png", "mtl.png",
                                                         "out.0001.tif", "out.0002.tif"}));
    for (const char* done : {"out.0001.tif", "out.0002.tif"}) {
        EXPECT_EQ(ReadFrameImage(Path(done)).width, 32) << done;
    }
}

// A TIFF of a few hundred bytes whose header claims width × height pixels of
// 8-bit grey, in one uncompressed strip that the file does not hold.
std::string TiffClaiming(std::uint32_t width, std::uint32_t height) {
    // Little-endian header: 'II', then 42 written as '*' and a zero byte, then the 4-byte offset
    // of the first directory.
    std::string bytes = std::string("II*") + '\0';
    const auto add = [&](std::uint64_t value, int size) {
        for (int k = 0; k < size; ++k) {
            bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
        }
    };
    constexpr int ENTRIES = 9;
    add(8, 4); // the directory follows the header
    add(ENTRIES, 2);
    // The pixel data would start after the 8-byte header, the 2-byte entry count, nine 12-byte
    // entries and the 4-byte next offset: 122.
    const std::uint32_t pixelsAt = 8 + 2 + ENTRIES * 12 + 4;
    const struct {
        std::uint16_t tag;
        std::uint16_t type; // 3 SHORT, 4 LONG
        std::uint32_t value;
    } entries[ENTRIES] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                          {259, 3, 1},     {262, 3, 1},      {273, 4, pixelsAt},
                          {277, 3, 1},     {278, 4, height}, {279, 4, width * height}};
    for (const auto& entry : entries) {
        add(entry.tag, 2);
        add(entry.type, 2);
        // Each entry has a count of 1, with its value held in the 4-byte value field itself.
        add(1, 4);
        add(entry.value, 4);
    }
    add(0, 4); // no next directory
    // Only 64 bytes follow the directory, far fewer than the claimed strip.
    bytes.append(64, '\0');
    return bytes;
}

struct FailureCase {
    const char* name;
    int exitCode;
    // The arguments are built from the fixture, so that every path lands in its scratch folder.
    std::function<std::vector<std::string>(CliTest&)> args;
};

class CliFailures : public CliTest, public testing::WithParamInterface<FailureCase> {};

// Each failure: the exit code, one line on stderr, and no file written or
// touched; an existing output stays whole.
TEST_P(CliFailures, SayWhatIsWrongInOneLineAndWriteNothing) {
    // The files are written before the run, so the folder listing taken before it covers them and
    // any file made or removed by the run shows up.
    WriteText(Path("out.tif"), "keep me");
    // One byte short of a 96-byte block.
    WriteText(Path("short.bin"), std::string(95, '\0'));
    WriteText(Path("long.bin"), std::string(1 << 20, '\0'));
    WriteText(Path("huge.tif"), TiffClaiming(60000, 60000));
    std::string foreign(96, '\0');
    foreign[0] = static_cast<char>(0xEA); // tag 1002
    foreign[1] = 0x03;
    WriteText(Path("foreign.bin"), foreign);
    // The frame is one column narrower than the life and mtl images.
    WriteFrameImage(Path("small.tif"), PatternFrame(W - 1, H));
    const std::vector<std::string> before = folder_.Files();

    const ProcessResult result = RunGlowhost(GetParam().args(*this));
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(result.err.empty());
    // The only newline is the last character, so stderr holds exactly one line.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(result.err.rfind("glowhost: ", 0), 0u) << result.err;
    EXPECT_EQ(ReadText(Path("out.tif")), "keep me");
    // Compared against the listing taken before the run, so a leftover temporary file fails the
    // test.
    EXPECT_EQ(folder_.Files(), before);
}

std::string NameOf(const testing::TestParamInfo<FailureCase>& info) {
    return info.param.name;
}

// Takes args by value and returns the extended copy.
std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    ExitCodes, CliFailures,
    testing::Values(
        FailureCase{"unknownCommand", 2,
                    [](CliTest&) { return std::vector<std::string>{"paint"}; }},
        FailureCase{"missingInputs", 2,
                    [](CliTest& fixture) {
                        return std::vector<std::string>{"render", "--out", fixture.Path("out.tif")};
                    }},
        FailureCase{"wrongOutputKind", 2,
                    [](CliTest& fixture) { return fixture.RenderArgs(fixture.Path("out.bmp")); }},
        FailureCase{"missingFrame", 3,
                    [](CliTest& fixture) {
                        std::vector<std::string> args = fixture.RenderArgs(fixture.Path("out.tif"));
                        // Index 2 is the --frame value in RenderArgs.
                        args[2] = fixture.Path("nothing.tif");
                        return args;
                    }},
        FailureCase{"frameOfAnotherSize", 3,
                    [](CliTest& fixture) {
                        std::vector<std::string> args = fixture.RenderArgs(fixture.Path("out.tif"));
                        args[2] = fixture.Path("small.tif");
                        return args;
                    }},
        FailureCase{"lifeNotEightBitGrey", 3,
                    [](CliTest& fixture) {
                        std::vector<std::string> args = fixture.RenderArgs(fixture.Path("out.tif"));
                        // A 16-bit colour frame is given as life, which must be 8-bit grey.
                        args[4] = fixture.Path("frame.tif");
                        return args;
                    }},
        FailureCase{"frameClaimingMoreThanMemoryHolds", 3,
                    [](CliTest& fixture) {
                        std::vector<std::string> args = fixture.RenderArgs(fixture.Path("out.tif"));
                        // The header claims 3.6 billion pixels; the run must end with the input
                        // code 3.
                        args[2] = fixture.Path("huge.tif");
                        return args;
                    }},
        FailureCase{"lifeClaimingAnotherSize", 3,
                    [](CliTest& fixture) {
                        std::vector<std::string> args = fixture.RenderArgs(fixture.Path("out.tif"));
                        // Given as life, huge.tif is 8-bit grey, but its claimed size is not the
                        // frame's 24 x 16.
                        args[4] = fixture.Path("huge.tif");
                        return args;
                    }},
        FailureCase{"settingsBlockTooShort", 3,
                    [](CliTest& fixture) {
                        return With(fixture.RenderArgs(fixture.Path("out.tif")),
                                    {"--settings", fixture.Path("short.bin")});
                    }},
        FailureCase{"beforeIntoMissingFolder", 3,
                    [](CliTest& fixture) {
                        // The before file cannot be written, and out.tif must still hold its old
                        // text afterwards.
                        return With(fixture.RenderArgs(fixture.Path("out.tif")),
                                    {"--before", fixture.Path("missing/before.tif")});
                    }},
        FailureCase{"settingsBlockTooLong", 3,
                    [](CliTest& fixture) {
                        return With(fixture.RenderArgs(fixture.Path("out.tif")),
                                    {"--settings", fixture.Path("long.bin")});
                    }},
        FailureCase{"settingsFromAnEndlessFile", 3,
                    [](CliTest& fixture) {
                        // Read no further than one byte past a block.
                        return With(fixture.RenderArgs(fixture.Path("out.tif")),
                                    {"--settings", "Z:\\dev\\zero"});
                    }},
        FailureCase{"settingsBlockRefused", 3,
                    [](CliTest& fixture) {
                        // A block of the right length whose leading tag is refused.
                        return With(fixture.RenderArgs(fixture.Path("out.tif")),
                                    {"--settings", fixture.Path("foreign.bin")});
                    }},
        FailureCase{"settingsVersionChanged", 3,
                    [](CliTest& fixture) {
                        // version=1000 differs from the 1001 printed for the defaults, and it is
                        // refused with code 3, not as a usage error.
                        return std::vector<std::string>{"settings", "version=1000", "--out",
                                                        fixture.Path("new.bin")};
                    }},
        FailureCase{"settingsBadValue", 2,
                    [](CliTest& fixture) {
                        // A value that is not a number is a usage error, code 2.
                        return std::vector<std::string>{"settings", "birthSize=big", "--out",
                                                        fixture.Path("new.bin")};
                    }},
        FailureCase{"pluginMissing", 4,
                    [](CliTest& fixture) {
                        return With(fixture.RenderArgs(fixture.Path("out.tif")),
                                    {"--plugin", fixture.Path("nothing.flt")});
                    }},
        FailureCase{"pluginWithoutExports", 4,
                    [](CliTest& fixture) {
                        // A DLL beside the test program that lacks the exported functions of a
                        // plug-in library.
                        return With(fixture.RenderArgs(fixture.Path("out.tif")),
                                    {"--plugin", BesideTestProgram("hostsdk.dll")});
                    }}),
    NameOf);

} // namespace
