/*
 * Checks ParseCommandLine through a wrapper that always passes one fixed default plug-in path.
 * Each accepted command line is read back as the RenderCommand, SettingsCommand, InfoCommand or
 * HelpCommand alternative of the returned variant, and its fields are compared. Each refused line
 * must throw a HostError whose code is EXIT_USAGE. Render cases cover the demo defaults, every
 * option, frame sequences with patterns, jobs and threads. One case checks the demo particle count
 * against a 64-bit formula at sizes up to the largest the parser takes.
 */
#include "host/command_line.h"
#include "host/demo_scene.h"
#include "host/host_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace {

// The tests only compare this path with render.plugin; it shows that, when no --plugin is given,
// the parser's second argument becomes the plug-in.
const std::string DEFAULT_PLUGIN = "C:\\host\\FlareVane.flt";

// Every test goes through this wrapper, so a change to ParseCommandLine's parameters touches only
// this line.
Command Parse(const std::vector<std::string>& args) {
    return ParseCommandLine(args, DEFAULT_PLUGIN);
}

TEST(CommandLine, RenderWithTheDemoTakesItsDefaults) {
    // std::get throws std::bad_variant_access if the parser returned another command, which fails
    // the test instead of reading a wrong alternative.
    const auto render = std::get<RenderCommand>(Parse({"render", "--demo", "--out", "a.png"}));
    EXPECT_TRUE(render.demo);
    // With --demo and no --size the size is 1280 x 720; settings and before stay empty optionals
    // because neither option was given.
    EXPECT_EQ(render.width, 1280);
    EXPECT_EQ(render.height, 720);
    EXPECT_EQ(render.plugin, DEFAULT_PLUGIN);
    EXPECT_FALSE(render.settings);
    EXPECT_FALSE(render.before);
}

TEST(CommandLine, RenderTakesEveryOption) {
    // The upper-case extension .TIFF is taken as a TIFF output, so the output-kind check does not
    // depend on case.
    const auto render = std::get<RenderCommand>(
        Parse({"render", "--plugin", "p.flt", "--settings", "s.bin", "--out", "o.TIFF", "--frame",
               "f.tif", "--life", "l.png", "--mtl", "m.png", "--before", "b.png"}));
    EXPECT_EQ(render.plugin, "p.flt");
    EXPECT_EQ(*render.settings, "s.bin");
    EXPECT_EQ(render.out, "o.TIFF");
    EXPECT_EQ(render.frame, "f.tif");
    EXPECT_EQ(render.life, "l.png");
    EXPECT_EQ(render.mtl, "m.png");
    EXPECT_EQ(*render.before, "b.png");

    // --size is read as width, 'x', height: 320x200 gives 320 and 200. The seed is read as an
    // unsigned number.
    const auto demo = std::get<RenderCommand>(
        Parse({"render", "--demo", "--size", "320x200", "--seed", "42", "--out", "o.tif"}));
    EXPECT_EQ(demo.width, 320);
    EXPECT_EQ(demo.height, 200);
    EXPECT_EQ(demo.seed, 42u);
}

TEST(CommandLine, SettingsCollectsAssignments) {
    const auto settings = std::get<SettingsCommand>(
        Parse({"settings", "--from", "a.bin", "birthSize=3", "sizeCurve=0,1,1", "--out", "b.bin"}));
    EXPECT_EQ(*settings.from, "a.bin");
    EXPECT_EQ(*settings.out, "b.bin");
    // Bare name=value words are kept as given and in order, without their values being checked
    // here; a word without '=' is refused in the list below.
    EXPECT_EQ(settings.assignments, (std::vector<std::string>{"birthSize=3", "sizeCurve=0,1,1"}));
    EXPECT_TRUE(std::holds_alternative<InfoCommand>(Parse({"info"})));
    // A bare 'settings' is taken with no source and no output.
    EXPECT_TRUE(std::holds_alternative<SettingsCommand>(Parse({"settings"})))
        << "prints the defaults";
    const auto preset =
        std::get<SettingsCommand>(Parse({"settings", "--preset", "embers", "birthSize=3"}));
    EXPECT_EQ(*preset.preset, "embers");
    EXPECT_FALSE(preset.out);
    // --help without a command word still parses, to the HelpCommand alternative.
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(Parse({"--help"})));
}

TEST(CommandLine, ASequenceTakesItsFramesAndOptions) {
    const auto render = std::get<RenderCommand>(
        Parse({"render", "--frames", "1-5x2,9", "--frame", "in/f.####.tif", "--life",
               "in/l.%04d.png", "--mtl", "in/m.png", "--out", "out/o.####.tif", "--skip-existing",
               "--stop-on-error", "--jobs", "3"}));
    EXPECT_EQ(render.frames, (std::vector<int>{1, 3, 5, 9}));
    EXPECT_TRUE(render.skipExisting);
    EXPECT_TRUE(render.stopOnError);
    EXPECT_EQ(render.jobs, 3);

    const auto demo =
        std::get<RenderCommand>(Parse({"render", "--demo", "--frames", "1-48", "--out",
                                       "d.####.png", "--write-inputs", "in/d.####"}));
    // '1-48' gives 48 frames; --write-inputs takes a pattern with no extension.
    EXPECT_EQ(demo.frames.size(), 48u);
    EXPECT_EQ(*demo.writeInputs, "in/d.####");
    EXPECT_EQ(demo.jobs, 0) << "chosen for the machine";

    const auto single = std::get<RenderCommand>(Parse({"render", "--demo", "--out", "d.png"}));
    // Without --frames the list stays empty, which is how a single-frame render is told apart from
    // a sequence.
    EXPECT_TRUE(single.frames.empty());
}

TEST(CommandLine, ThreadsAreSetByHandForAFrameOrASequence) {
    EXPECT_EQ(std::get<RenderCommand>(Parse({"render", "--demo", "--out", "a.png"})).threads, 0)
        << "chosen from the CPUs given";
    EXPECT_EQ(
        std::get<RenderCommand>(Parse({"render", "--demo", "--out", "a.png", "--threads", "1"}))
            .threads,
        1);
    const auto sequence = std::get<RenderCommand>(
        Parse({"render", "--demo", "--frames", "1-3", "--out", "a.####.png", "--threads", "16"}));
    EXPECT_EQ(sequence.threads, 16);
    EXPECT_EQ(sequence.jobs, 0);
}

// The largest demo has more pixels than an int holds: its particles are
// counted in 64 bits.
TEST(CommandLine, TheLargestDemoSizeCountsAllItsParticles) {
    const auto render = std::get<RenderCommand>(
        Parse({"render", "--demo", "--size", "65535x32769", "--out", "a.tif"}));
    const struct {
        int width, height;
    } sizes[] = {{render.width, render.height}, {65535, 65535}, {65535, 32768}, {1, 1}, {640, 360}};
    for (const auto& size : sizes) {
        // The width is widened before the multiply: 65535 * 65535 is 4,294,836,225, which
        // overflows a 32-bit int.
        const std::int64_t pixels = std::int64_t{size.width} * size.height;
        // One particle per 1400 pixels, rounded down, with at least 20. For example, 640 x 360 is
        // 230,400 pixels, which gives 164, and 1 x 1 gives 0 and so 20.
        EXPECT_EQ(DemoParticleCount(size.width, size.height),
                  std::max<std::int64_t>(20, pixels / 1400))
            << size.width << " x " << size.height;
    }
}

TEST(CommandLine, AFrameMayBeGlowedInPlace) {
    // An output is refused over life, mtl, --before or another output, but --out may equal
    // --frame.
    const auto render = std::get<RenderCommand>(Parse(
        {"render", "--frame", "f.tif", "--life", "l.png", "--mtl", "m.png", "--out", "f.tif"}));
    EXPECT_EQ(render.out, render.frame);
}

TEST(CommandLine, WrongArgumentsAreUsageErrors) {
    // Each entry must make the parser throw. The entries cover repeated options, options missing
    // their value, and numbers with signs, spaces or decimals. They also cover outputs that
    // collide through case or through '.' and '..' segments, patterns without --frames, and
    // options that belong only to sequences or only to single frames. Jobs outside 1 to 64 and
    // threads outside 1 to 16 are refused.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"paint"},
        {"info", "--verbose"},
        {"info", "--plugin"},
        {"render", "--demo"},
        {"render", "--demo", "--out", "a.bmp"},
        {"render", "--demo", "--out", "a"},
        {"render", "--demo", "--out", "a.png", "--before", "b.jpg"},
        {"render", "--demo", "--out", "a.png", "--out", "b.png"},
        {"render", "--out", "a.png"},
        {"render", "--frame", "f.tif", "--life", "l.png", "--out", "a.png"},
        {"render", "--demo", "--frame", "f.tif", "--out", "a.png"},
        {"render", "--frame", "f.tif", "--life", "l.png", "--mtl", "m.png", "--size", "9x9",
         "--out", "a.png"},
        {"render", "--demo", "--size", "0x10", "--out", "a.png"},
        {"render", "--demo", "--size", "65536x10", "--out", "a.png"},
        {"render", "--demo", "--size", "10", "--out", "a.png"},
        {"render", "--demo", "--size", "10x", "--out", "a.png"},
        {"render", "--demo", "--seed", "-1", "--out", "a.png"},
        {"render", "--demo", "--seed", "one", "--out", "a.png"},
        {"render", "--demo", "--seed", " 7", "--out", "a.png"},
        {"render", "--demo", "--seed", "7 ", "--out", "a.png"},
        {"render", "--demo", "--seed", "+7", "--out", "a.png"},
        {"render", "--demo", "--size", "10x 10", "--out", "a.png"},
        {"render", "--demo", "--out", "--before", "b.png"},
        {"settings", "--presets", "--out", "a.bin"},
        {"settings", "--preset"},
        {"settings", "--out", "a.bin", "birthSize"},
        // An output over another output or over an input.
        {"render", "--demo", "--out", "a.png", "--before", "a.png"},
        {"render", "--demo", "--out", "a.png", "--before", "A.PNG"},
        {"render", "--demo", "--out", "dir/a.png", "--before", "dir/../dir/./a.png"},
        {"render", "--frame", "f.tif", "--life", "l.png", "--mtl", "m.png", "--out", "l.png"},
        {"render", "--frame", "f.tif", "--life", "l.png", "--mtl", "m.png", "--out", "m.png"},
        {"render", "--frame", "f.tif", "--life", "l.png", "--mtl", "m.png", "--out", "a.png",
         "--before", "f.tif"},
        {"render", "--demo", "--settings", "s.png", "--out", "s.png"},
        {"render", "--demo", "--out", "a.frame.tif", "--write-inputs", "a"},
        {"render", "--frame", "f.tif", "--life", "l.png", "--mtl", "m.png", "--out", "a.png",
         "--write-inputs", "w"},
        // Patterns go with --frames, and --frames with a pattern in each output.
        {"render", "--demo", "--out", "a.####.png"},
        {"render", "--frame", "f.%04d.tif", "--life", "l.png", "--mtl", "m.png", "--out", "a.png"},
        {"render", "--demo", "--frames", "1-3", "--out", "a.png"},
        {"render", "--demo", "--frames", "1-3", "--out", "a.####.png", "--before", "b.png"},
        {"render", "--demo", "--frames", "1-3", "--out", "a.####.png", "--write-inputs", "w"},
        {"render", "--demo", "--frames", "1-3", "--out", "a.####.####.png"},
        {"render", "--demo", "--frames", "3-1", "--out", "a.####.png"},
        {"render", "--demo", "--frames", "1-3", "--out", "a.####.png", "--jobs", "0"},
        {"render", "--demo", "--frames", "1-3", "--out", "a.####.png", "--jobs", "65"},
        {"render", "--demo", "--out", "a.tif", "--glow-only", "A.TIF"},
        {"render", "--demo", "--out", "a.png", "--glow-only", "g.jpg"},
        {"render", "--demo", "--out", "a.png", "--glow-only", "g.png"}, // 16 bits: TIFF only
        {"render", "--demo", "--out", "a.png", "--before", "b.tif", "--glow-only", "b.tif"},
        {"render", "--demo", "--frames", "1-2", "--out", "a.####.png", "--glow-only", "g.tif"},
        {"render", "--demo", "--out", "a.png", "--skip-existing"},
        {"render", "--frames", "1-3", "--frame", "f.####.tif", "--life", "l.png", "--mtl", "m.png",
         "--out", "F.%04d.TIF", "--skip-existing"},
        {"render", "--demo", "--out", "a.png", "--stop-on-error"},
        {"render", "--demo", "--out", "a.png", "--jobs", "2"},
        {"render", "--demo", "--out", "a.png", "--threads", "0"},
        {"render", "--demo", "--out", "a.png", "--threads", "17"},
        {"render", "--demo", "--out", "a.png", "--threads", "-1"},
        {"render", "--demo", "--out", "a.png", "--threads", "+2"},
        {"render", "--demo", "--out", "a.png", "--threads", "2.0"},
        {"render", "--demo", "--out", "a.png", "--threads", " 2"},
        {"render", "--demo", "--out", "a.png", "--threads", "two"},
        {"render", "--demo", "--out", "a.png", "--threads"},
        {"render", "--demo", "--out", "a.png", "--threads", "2", "--threads", "2"},
        {"render", "--demo", "--frames", "1-3", "--out", "a.####.png", "--before", "A.%04d.PNG"},
        {"render", "--frames", "1-3", "--frame", "f.####.tif", "--life", "l.#.png", "--mtl",
         "m.png", "--out", "l.%d.png"},
    };
    for (const auto& args : wrong) {
        // The arguments are joined with spaces only to name the case in failure messages.
        std::string shown;
        for (const std::string& arg : args) {
            shown += arg + " ";
        }
        try {
            Parse(args);
            // Reaching this line means the parser took the arguments. The failure is recorded and
            // the loop goes on to the next case.
            ADD_FAILURE() << "taken: " << shown;
        } catch (const HostError& error) {
            EXPECT_EQ(error.Code(), EXIT_USAGE) << shown;
        }
    }
}

} // namespace
