/*
 * Holds the usage text of glowhost: one constant per command, the general text from GeneralHelp,
 * and CommandHelp, which picks a command's text by its exact name. The strings are printed exactly
 * as written, so every option, default and exit code named here has to be kept in step with the
 * code that parses and applies it.
 */
#include "host/help_text.h"

namespace {

// INFO_HELP, RENDER_HELP, SETTINGS_HELP and SETUP_HELP each end with the same --plugin line, so a
// change to the default plug-in path has to be made in all four.
constexpr char INFO_HELP[] =
    "usage: glowhost info [--plugin PATH]\n"
    "Prints the plug-in library's description, version and classes.\n"
    "  --plugin PATH   the plug-in (default: FlareVane.flt beside glowhost)\n";

// The --frames forms listed here match those that ParseFrameList accepts, the #### and %04d
// patterns are the ones the frame-pattern functions recognise, and the --glow-only line describes
// what GlowAdded produces; a change to any of these belongs here as well.
constexpr char RENDER_HELP[] =
    "usage: glowhost render [options] --out OUT\n"
    "         (--demo [--size WxH] [--seed N] [--write-inputs PREFIX]\n"
    "          | --frame FRAME --life LIFE --mtl MTL)\n"
    "Glows a frame (or, with --frames, a sequence of frames) and writes it.\n"
    "Inputs:\n"
    "  --demo             the built-in scene of particle fountains\n"
    "  --size WxH         the demo's size (default 1280x720)\n"
    "  --seed N           the demo's seed (default 1)\n"
    "  --frame FRAME      the rendered frame: PNG or TIFF, 8 or 16 bits\n"
    "  --life LIFE        the particle-life mask: 0 no particle, 1 birth ... 255 death\n"
    "  --mtl MTL          the material-effects mask: the effect channel of each pixel\n"
    "Settings (applied in this order):\n"
    "  --settings BLOCK   a 96-byte settings block (see 'glowhost settings')\n"
    "  --preset NAME|FILE a preset look on top (see 'glowhost settings --presets')\n"
    "Outputs (.tif: 16-bit exact; .png: 8-bit for viewing):\n"
    "  --out OUT          the glowed frame\n"
    "  --before PATH      the frame as it was\n"
    "  --glow-only TIFF   only what the glow added (after minus before, per channel),\n"
    "                     16 bits, alpha the largest of the differences\n"
    "  --write-inputs PREFIX  with --demo: PREFIX.frame.tif, PREFIX.life.png, PREFIX.mtl.png\n"
    "Sequences:\n"
    "  --frames SPEC      1-100, 1-100x2 or 1-100:2, 1,5,10-20, or one frame; the file\n"
    "                     names hold a frame-number pattern, #### or %04d (every\n"
    "                     output must)\n"
    "  --skip-existing    leave frames whose outputs all exist\n"
    "  --stop-on-error    start no frame after the first failure\n"
    "  --jobs N           frames in flight, 1 to 64 (default: one per CPU given to\n"
    "                     glowhost, up to 8; with --threads, one per N of them)\n"
    "Other:\n"
    "  --threads N        render threads of each frame, 1 to 16 (default: the CPUs\n"
    "                     given to glowhost, as taskset or a farm may narrow them,\n"
    "                     shared among the frames in flight)\n"
    "  --quiet            no line on stderr about what glowed\n"
    "  --plugin PATH      the plug-in (default: FlareVane.flt beside glowhost)\n";

constexpr char SETTINGS_HELP[] =
    "usage: glowhost settings [--from BLOCK] [--preset NAME|FILE] [NAME=VALUE ...] [--out BLOCK]\n"
    "       glowhost settings --presets\n"
    "Prints a settings block's fields, or writes a block with fields changed.\n"
    "  (no options)       prints the default settings\n"
    "  --from BLOCK       starts from a block instead of the defaults\n"
    "  --preset NAME|FILE applies a preset look (a file of NAME=VALUE lines)\n"
    "  NAME=VALUE         sets a field, e.g. birthSize=12 colorSource=user\n"
    "                     sizeCurve=0,ease-out,1 birthColor=65535,40000,10000,65535\n"
    "  --out BLOCK        writes the block (without it, the fields are printed)\n"
    "  --presets          lists the presets that come with glowhost\n"
    "  --plugin PATH      the plug-in (default: FlareVane.flt beside glowhost)\n";

constexpr char SETUP_HELP[] =
    "usage: glowhost setup [--plugin PATH] --settings BLOCK\n"
    "Opens the filter's setup dialog on BLOCK (the defaults if it does not exist)\n"
    "and writes the block back whenever the settings changed, Cancel included:\n"
    "the curve editor keeps its curves when it closes.\n"
    "  --settings BLOCK   the settings block to edit (written back)\n"
    "  --plugin PATH      the plug-in (default: FlareVane.flt beside glowhost)\n";

constexpr char ABOUT_HELP[] = "usage: glowhost about [--plugin PATH]\n"
                              "Shows the filter's About box.\n";

} // namespace

// The exit codes listed here are the values of ExitCode in host_error.h (0, 1, 2, 3, 4, 5, 70,
// 129, 130 and 143), so a new code needs a line here too.
std::string GeneralHelp() {
    return "usage: glowhost COMMAND [options]   (glowhost COMMAND --help for its options)\n"
           "  render    glow a frame or a sequence of frames\n"
           "  settings  print or write a settings block\n"
           "  setup     edit a settings block in the filter's dialog\n"
           "  info      describe the plug-in library\n"
           "  about     show the filter's About box\n"
           "Exit codes: 0 done, 1 unforeseen, 2 wrong command or value, 3 bad input or\n"
           "unwritable output (a full disk too), 4 bad plug-in, 5 no display, 70 crashed,\n"
           "129 hung up, 130 interrupted, 143 terminated.\n";
}

// Names are compared exactly and are case-sensitive; the five names checked here are the five
// commands that GeneralHelp lists.
std::string CommandHelp(const std::string& command) {
    if (command == "render") {
        return RENDER_HELP;
    }
    if (command == "settings") {
        return SETTINGS_HELP;
    }
    if (command == "setup") {
        return SETUP_HELP;
    }
    if (command == "info") {
        return INFO_HELP;
    }
    if (command == "about") {
        return ABOUT_HELP;
    }
    // The empty string lets a caller tell an unknown command from a known one.
    return {};
}
