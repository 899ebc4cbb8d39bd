// What glowhost tells the user about a render, and the glow-only output.

#include "host/image_io.h"
#include "host_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The frame is 20 by 12; the three particle pixels sit on row 5 at x 4, 10 and 15, all inside it.
constexpr int W = 20;
constexpr int H = 12;

// A frame with three particle pixels whose effect channels the test chooses.
class RenderFeedback : public testing::Test {
  protected:
    // Writes a pattern frame and two single-channel images of the same size. The life image is 40
    // at the three particle pixels and 0 elsewhere. The mtl image gives x 4 and 10 the value
    // channelA and x 15 the value channelB. So WriteScene(1, 2) puts two particle pixels on effect
    // channel 1 and one on channel 2, which is the "1 (2), 2 (1)" in the warning below.
    void WriteScene(unsigned char channelA, unsigned char channelB) {
        WriteFrameImage(Path("frame.tif"), PatternFrame(W, H));
        ByteImage life = FilledBytes(W, H, 0);
        ByteImage mtl = FilledBytes(W, H, 0);
        for (int x : {4, 10, 15}) {
            // Row-major index: row 5, x 4 is 5 * 20 + 4 = 104.
            life.bytes[std::size_t(5 * W + x)] = 40;
            mtl.bytes[std::size_t(5 * W + x)] = x == 15 ? channelB : channelA;
        }
        WriteGreyPng(Path("life.png"), life);
        WriteGreyPng(Path("mtl.png"), mtl);
    }

    // The render arguments for the scene's three input files; out is a name inside the scratch
    // folder.
    std::vector<std::string> Render(const std::string& out) const {
        return {"render", "--frame",       Path("frame.tif"), "--life", Path("life.png"),
                "--mtl",  Path("mtl.png"), "--out",           Path(out)};
    }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    ScratchFolder folder_;
};

TEST_F(RenderFeedback, SaysHowManyParticlePixelsGlowedOnWhichChannel) {
    WriteScene(0, 0);
    const ProcessResult result = RunGlowhost(Render("out.tif"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The whole of stderr is compared, so any extra line printed on success fails this test.
    EXPECT_EQ(result.err, "glowhost: 3 of 3 particle pixels glowed, on effect channel 0.\n");
}

TEST_F(RenderFeedback, WarnsWhenTheParticlesSitOnOtherChannels) {
    WriteScene(1, 2);
    const ProcessResult result = RunGlowhost(Render("out.tif"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Nothing glowed, so the output must equal the input pattern pixel for pixel.
    EXPECT_EQ(ReadFrameImage(Path("out.tif")).pixels, PatternFrame(W, H).pixels)
        << "nothing glowed";
    EXPECT_NE(result.err.find("glowhost: warning: no particle pixel glowed: the particles sit on "
                              "effect channels 1 (2), 2 (1), not on 0"),
              std::string::npos)
        << result.err;

    // The same render with --quiet must print nothing at all on stderr, not even the warning.
    std::vector<std::string> quiet = Render("quiet.tif");
    quiet.push_back("--quiet");
    const ProcessResult silent = RunGlowhost(quiet);
    EXPECT_EQ(silent.exitCode, 0);
    EXPECT_EQ(silent.err, "");
}

// --before writes the frame before the glow and --glow-only writes the glow alone. Each colour of
// the glow image must be the exact after-minus-before difference at that pixel.
TEST_F(RenderFeedback, GlowOnlyIsWhatTheGlowAddedToEachChannel) {
    WriteScene(0, 0);
    std::vector<std::string> args = Render("after.tif");
    args.insert(args.end(), {"--before", Path("before.tif"), "--glow-only", Path("glow.tif")});
    const ProcessResult result = RunGlowhost(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const FrameImage after = ReadFrameImage(Path("after.tif"));
    const FrameImage before = ReadFrameImage(Path("before.tif"));
    const FrameImage glow = ReadFrameImage(Path("glow.tif"));
    ASSERT_EQ(glow.pixels.size(), after.pixels.size());
    bool anyGlow = false;
    for (std::size_t i = 0; i < glow.pixels.size(); ++i) {
        const BMM_Color_64& a = after.pixels[i];
        const BMM_Color_64& b = before.pixels[i];
        const BMM_Color_64& g = glow.pixels[i];
        EXPECT_EQ(g.r, a.r - b.r) << i;
        EXPECT_EQ(g.g, a.g - b.g) << i;
        EXPECT_EQ(g.b, a.b - b.b) << i;
        // Its own coverage: the largest difference, alpha's included.
        EXPECT_EQ(g.a, std::max({a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a})) << i;
        anyGlow = anyGlow || g.r != 0 || g.g != 0 || g.b != 0;
    }
    // Guards against a vacuous pass in which every image is unchanged and all differences are
    // zero.
    EXPECT_TRUE(anyGlow);
}

struct HelpCase {
    std::vector<std::string> args;
    const char* expected; // a line the help holds
};

// Each case runs glowhost separately, expects exit 0, and looks for a line of the help on stdout.
// The -h case shows that help wins even after a full set of render options.
TEST(GlowhostHelp, EveryCommandExplainsItsOptions) {
    const HelpCase cases[] = {
        {{"--help"}, "  render    glow a frame or a sequence of frames\n"},
        {{"render", "--help"}, "  --glow-only TIFF "},
        {{"help", "render"}, "  --frames SPEC "},
        {{"--help", "settings"}, "  --presets "},
        {{"render", "--demo", "--out", "x.png", "-h"}, "  --frames SPEC "},
        {{"settings", "--help"}, "  --preset NAME|FILE"},
        {{"setup", "--help"}, "  --settings BLOCK "},
        {{"info", "--help"}, "usage: glowhost info"},
        {{"about", "--help"}, "usage: glowhost about"},
    };
    for (const HelpCase& c : cases) {
        const ProcessResult result = RunGlowhost(c.args);
        EXPECT_EQ(result.exitCode, 0) << c.args[0];
        EXPECT_NE(result.out.find(c.expected), std::string::npos) << c.args[0] << result.out;
    }
}

} // namespace
