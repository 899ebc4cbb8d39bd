/*
 * Turns the program's argument list into one Command, or throws a HostError with EXIT_USAGE
 * through Usage. The first word picks the command and any help request is answered before parsing.
 * Each command's parser then walks the remaining words with Arguments, takes each valued option at
 * most once through SetOnce, and fills in the default plug-in last. Render gets the most checks:
 * output extensions, --demo against the three input files, frame-number patterns and --frames
 * through CheckSequence, and finally RefuseOutputsOverInputs at the first and the largest frame.
 */
#include "host/command_line.h"

#include "host/frame_list.h"
#include "host/frame_pattern.h"
#include "host/help_text.h"
#include "host/host_error.h"
#include "host/image_io.h"
#include "host/numbers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// Render threads of a frame that --threads takes: as many as the plug-in's
// render uses at most.
constexpr long MAX_THREADS = 16;

// Every parse error leaves through here. Being [[noreturn]], it lets a function end on a call to
// it without a return, as ParseCommandLine does for an unknown command.
[[noreturn]] void Usage(const std::string& message) {
    throw HostError(EXIT_USAGE, message);
}

// Walks the arguments of one command, option by option.
class Arguments {
  public:
    // Holds a reference to `args`, so the vector must outlive the walker; `first` is the index of
    // the first option, 1 when skipping the command word.
    Arguments(const std::vector<std::string>& args, std::size_t first)
        : args_(args), next_(first) {}

    bool Done() const { return next_ >= args_.size(); }
    const std::string& Take() { return args_[next_++]; }

    // The value after option `name`; it must be there and not be another option.
    std::string ValueOf(const std::string& name) {
        // rfind with position 0 is a prefix test: in "--out --demo", --out is refused as missing
        // its value rather than taking "--demo" as a path. A value starting with a single dash,
        // such as "-5", still passes.
        if (Done() || args_[next_].rfind("--", 0) == 0) {
            Usage("option " + name + " needs a value");
        }
        return Take();
    }

  private:
    const std::vector<std::string>& args_;
    std::size_t next_;
};

// Presence alone marks the option as given, so the value is not checked here; its own parser or
// use checks it later.
void SetOnce(std::optional<std::string>& slot, const std::string& name, std::string value) {
    if (slot) {
        Usage("option " + name + " is given twice");
    }
    slot = std::move(value);
}

// For a plain string, empty means not given. An empty value is refused because it could not later
// be told from an absent option, so a repeat would go unnoticed and checks such as
// render.out.empty() would misfire.
void SetOnce(std::string& slot, const std::string& name, std::string value) {
    if (!slot.empty()) {
        Usage("option " + name + " is given twice");
    }
    if (value.empty()) {
        Usage("option " + name + " needs a value");
    }
    slot = std::move(value);
}

// The message names the inclusive range. For example, "--jobs 0" is reported as "--jobs must be a
// whole number from 1 to 64, not '0'". The cast back to long cannot overflow, since the value lies
// between `low` and `high`, which are longs.
long ParseWhole(const std::string& text, long low, long high, const std::string& what) {
    long long value = 0;
    if (!ParseWholeNumber(text, low, high, value)) {
        Usage(what + " must be a whole number from " + std::to_string(low) + " to " +
              std::to_string(high) + ", not '" + text + "'");
    }
    return static_cast<long>(value);
}

void ParseSize(const std::string& text, RenderCommand& render) {
    // Splits at the first x or X: "1920x1080" gives width 1920 and height 1080, while "1920x"
    // hands an empty height text to ParseWhole. Each side must lie in 1..65535.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        Usage("--size must be WIDTHxHEIGHT, not '" + text + "'");
    }
    render.width = static_cast<int>(ParseWhole(text.substr(0, x), 1, 65535, "the --size width"));
    render.height = static_cast<int>(ParseWhole(text.substr(x + 1), 1, 65535, "the --size height"));
}

// Commands whose only option is --plugin: info and about.
std::string ParsePluginOnly(Arguments& arguments, const std::string& command,
                            const std::string& defaultPlugin) {
    // Empty means --plugin was not given; the default is put in only at return, so SetOnce can
    // still catch a repeat.
    std::string plugin;
    while (!arguments.Done()) {
        const std::string option = arguments.Take();
        if (option == "--plugin") {
            SetOnce(plugin, option, arguments.ValueOf(option));
        } else {
            Usage("unknown argument '" + option + "' for " + command);
        }
    }
    return plugin.empty() ? defaultPlugin : plugin;
}

// --settings is required here, while --plugin falls back to the default.
SetupCommand ParseSetup(Arguments& arguments, const std::string& defaultPlugin) {
    SetupCommand setup;
    while (!arguments.Done()) {
        const std::string option = arguments.Take();
        if (option == "--plugin") {
            SetOnce(setup.plugin, option, arguments.ValueOf(option));
        } else if (option == "--settings") {
            SetOnce(setup.settings, option, arguments.ValueOf(option));
        } else {
            Usage("unknown argument '" + option + "' for setup");
        }
    }
    if (setup.settings.empty()) {
        Usage("setup needs --settings BLOCK");
    }
    if (setup.plugin.empty()) {
        setup.plugin = defaultPlugin;
    }
    return setup;
}

// Whether two paths name one file: spelled alike once made absolute and
// normal, letter case aside, as Windows file names are.
bool SameFile(const std::string& first, const std::string& second) {
    // If absolute() fails, the path is normalised as it was given. Paths are compared as text
    // only: "C:/Out/A.TIF" and "c:\out\a.tif" match, but two routes to one file through a link do
    // not.
    const auto normal = [](const std::string& path) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (error) {
            absolute = path;
        }
        std::string text = absolute.lexically_normal().string();
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
            return static_cast<char>(c == '/' ? '\\' : std::tolower(c));
        });
        return text;
    };
    return normal(first) == normal(second);
}

// Two outputs naming one file, or an output naming an input, would leave one
// of them lost; only glowing a frame in place (--out naming --frame) is fair,
// since the output replaces its file whole. Checked for `frame` (patterns
// expanded), as the paths of a sequence may spell their patterns apart.
void RefuseOutputsOverInputs(const RenderCommand& render, int frame) {
    // Expands each path's pattern for the one frame being checked.
    const auto at = [frame](const std::string& path) { return ExpandFramePattern(path, frame); };
    std::vector<std::pair<std::string, std::string>> inputs;
    // A demo has no input files, so only the --settings file can then be overwritten by an output.
    if (!render.demo) {
        inputs = {
            {"--frame", at(render.frame)}, {"--life", at(render.life)}, {"--mtl", at(render.mtl)}};
    }
    if (render.settings) {
        inputs.emplace_back("--settings", *render.settings);
    }
    std::vector<std::pair<std::string, std::string>> outputs{{"--out", at(render.out)}};
    if (render.before) {
        outputs.emplace_back("--before", at(*render.before));
    }
    if (render.glowOnly) {
        outputs.emplace_back("--glow-only", at(*render.glowOnly));
    }
    if (render.writeInputs) {
        // --write-inputs stands for three files, each formed by adding a suffix to the expanded
        // path, and each is checked separately.
        for (const char* suffix : {".frame.tif", ".life.png", ".mtl.png"}) {
            outputs.emplace_back("--write-inputs", at(*render.writeInputs) + suffix);
        }
    }
    const auto refuse = [](const std::string& output, const std::string& other) {
        Usage(output + " names the same file as " + other);
    };
    // Each pair of outputs is compared once (j > k), and each output is compared with every input;
    // the first clash throws.
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const auto& [option, path] = outputs[k];
        for (std::size_t j = k + 1; j < outputs.size(); ++j) {
            if (SameFile(path, outputs[j].second)) {
                refuse(option, outputs[j].first);
            }
        }
        for (const auto& [input, inputPath] : inputs) {
            // Only the --out and --frame pair is exempt; --before or --glow-only naming --frame is
            // still refused.
            const bool inPlace = option == "--out" && input == "--frame";
            if (!inPlace && SameFile(path, inputPath)) {
                refuse(option, input);
            }
        }
    }
}

// The paths of a render that may hold a frame-number pattern, by option.
std::vector<std::pair<std::string, std::string>> PatternablePaths(const RenderCommand& render) {
    // Outputs come first and inputs last. Callers tell them apart by option name, not by position.
    std::vector<std::pair<std::string, std::string>> paths{{"--out", render.out}};
    if (render.before) {
        paths.emplace_back("--before", *render.before);
    }
    if (render.glowOnly) {
        paths.emplace_back("--glow-only", *render.glowOnly);
    }
    if (render.writeInputs) {
        paths.emplace_back("--write-inputs", *render.writeInputs);
    }
    if (!render.demo) {
        paths.insert(paths.end(),
                     {{"--frame", render.frame}, {"--life", render.life}, {"--mtl", render.mtl}});
    }
    return paths;
}

// A sequence names each frame's files by a pattern; a single frame has none.
// Outputs shared by every frame would be overwritten frame after frame, so
// with --frames every output holds a pattern.
void CheckSequence(RenderCommand& render, const std::optional<std::string>& frames,
                   const std::optional<std::string>& jobs) {
    // Without --frames, any pattern is an error, and the options that only matter to a sequence
    // are refused.
    if (!frames) {
        for (const auto& [option, path] : PatternablePaths(render)) {
            if (HasFramePattern(path)) {
                Usage(option + " '" + path + "' holds a frame-number pattern; give --frames");
            }
        }
        if (render.skipExisting || render.stopOnError || jobs) {
            Usage("--skip-existing, --stop-on-error and --jobs go with --frames");
        }
        return;
    }
    for (const auto& [option, path] : PatternablePaths(render)) {
        // Inputs may lack a pattern, so one file can serve every frame; outputs may not.
        const bool output = option != "--frame" && option != "--life" && option != "--mtl";
        if (output && !HasFramePattern(path)) {
            Usage("with --frames, " + option +
                  " must name each frame by a pattern such as "
                  "#### or %04d, not '" +
                  path + "'");
        }
    }
    // Frames glowed in place always "exist": skipping them would render nothing.
    if (render.skipExisting && !render.demo &&
        SameFile(ExpandFramePattern(render.out, 0), ExpandFramePattern(render.frame, 0))) {
        Usage("--skip-existing cannot tell finished frames when --out names --frame");
    }
    // The frame list is parsed only after the pattern checks have passed, and --jobs is bounded to
    // 1..64.
    render.frames = ParseFrameList(*frames);
    if (jobs) {
        render.jobs = static_cast<int>(ParseWhole(*jobs, 1, 64, "--jobs"));
    }
}

// --size, --seed, --frames, --jobs and --threads stay as text until every option has been seen,
// since whether they are allowed depends on others such as --demo.
RenderCommand ParseRender(Arguments& arguments, const std::string& defaultPlugin) {
    RenderCommand render;
    std::optional<std::string> size;
    std::optional<std::string> seed;
    std::optional<std::string> frames;
    std::optional<std::string> jobs;
    std::optional<std::string> threads;
    // Flag options (--demo, --quiet, --skip-existing, --stop-on-error) may repeat harmlessly; only
    // valued options go through SetOnce.
    while (!arguments.Done()) {
        const std::string option = arguments.Take();
        if (option == "--plugin") {
            SetOnce(render.plugin, option, arguments.ValueOf(option));
        } else if (option == "--settings") {
            SetOnce(render.settings, option, arguments.ValueOf(option));
        } else if (option == "--out") {
            SetOnce(render.out, option, arguments.ValueOf(option));
        } else if (option == "--demo") {
            render.demo = true;
        } else if (option == "--size") {
            SetOnce(size, option, arguments.ValueOf(option));
        } else if (option == "--seed") {
            SetOnce(seed, option, arguments.ValueOf(option));
        } else if (option == "--frame") {
            SetOnce(render.frame, option, arguments.ValueOf(option));
        } else if (option == "--life") {
            SetOnce(render.life, option, arguments.ValueOf(option));
        } else if (option == "--mtl") {
            SetOnce(render.mtl, option, arguments.ValueOf(option));
        } else if (option == "--before") {
            SetOnce(render.before, option, arguments.ValueOf(option));
        } else if (option == "--glow-only") {
            SetOnce(render.glowOnly, option, arguments.ValueOf(option));
        } else if (option == "--preset") {
            SetOnce(render.preset, option, arguments.ValueOf(option));
        } else if (option == "--quiet") {
            render.quiet = true;
        } else if (option == "--write-inputs") {
            SetOnce(render.writeInputs, option, arguments.ValueOf(option));
        } else if (option == "--frames") {
            SetOnce(frames, option, arguments.ValueOf(option));
        } else if (option == "--jobs") {
            SetOnce(jobs, option, arguments.ValueOf(option));
        } else if (option == "--threads") {
            SetOnce(threads, option, arguments.ValueOf(option));
        } else if (option == "--skip-existing") {
            render.skipExisting = true;
        } else if (option == "--stop-on-error") {
            render.stopOnError = true;
        } else {
            Usage("unknown argument '" + option + "' for render");
        }
    }

    if (render.out.empty()) {
        Usage("render needs --out OUT");
    }
    if (!IsWritableImagePath(render.out)) {
        Usage("--out must end in .tif, .tiff or .png, not '" + render.out + "'");
    }
    if (render.before && !IsWritableImagePath(*render.before)) {
        Usage("--before must end in .tif, .tiff or .png, not '" + *render.before + "'");
    }
    if (render.glowOnly && !IsSixteenBitImagePath(*render.glowOnly)) {
        Usage("--glow-only writes a 16-bit TIFF: it must end in .tif or .tiff, not '" +
              *render.glowOnly + "'");
    }
    // --demo and the file inputs are exclusive. Without --demo, all three of --frame, --life and
    // --mtl are needed.
    const bool anyFile = !render.frame.empty() || !render.life.empty() || !render.mtl.empty();
    if (render.demo && anyFile) {
        Usage("render takes either --demo or --frame, --life and --mtl, not both");
    }
    if (!render.demo) {
        if (render.frame.empty() || render.life.empty() || render.mtl.empty()) {
            Usage("render needs --demo, or all of --frame, --life and --mtl");
        }
        if (size || seed) {
            Usage("--size and --seed go with --demo");
        }
    }
    if (size) {
        ParseSize(*size, render);
    }
    if (seed) {
        // The seed is bounded to 0..2147483647 before the cast to an unsigned 32-bit value.
        render.seed = static_cast<std::uint32_t>(ParseWhole(*seed, 0, 2147483647, "--seed"));
    }
    if (threads) {
        // --threads is bounded to 1..MAX_THREADS, that is 16.
        render.threads = static_cast<int>(ParseWhole(*threads, 1, MAX_THREADS, "--threads"));
    }
    if (render.writeInputs && !render.demo) {
        Usage("--write-inputs goes with --demo");
    }
    // CheckSequence fills render.frames only when --frames was given. Otherwise frame 0 is used
    // below, where no pattern can remain to expand.
    CheckSequence(render, frames, jobs);
    if (render.frames.empty()) {
        RefuseOutputsOverInputs(render, 0);
    } else {
        // Paths are checked only at the first listed frame and at the largest, not at every frame
        // of the list.
        RefuseOutputsOverInputs(render, render.frames.front());
        RefuseOutputsOverInputs(render,
                                *std::max_element(render.frames.begin(), render.frames.end()));
    }
    if (render.plugin.empty()) {
        render.plugin = defaultPlugin;
    }
    return render;
}

// Bare NAME=VALUE words are collected as assignments in command-line order. A word starting with
// "--" is never taken as an assignment, even if it holds '='.
SettingsCommand ParseSettings(Arguments& arguments, const std::string& defaultPlugin) {
    SettingsCommand settings;
    while (!arguments.Done()) {
        const std::string argument = arguments.Take();
        if (argument == "--plugin") {
            SetOnce(settings.plugin, argument, arguments.ValueOf(argument));
        } else if (argument == "--from") {
            SetOnce(settings.from, argument, arguments.ValueOf(argument));
        } else if (argument == "--preset") {
            SetOnce(settings.preset, argument, arguments.ValueOf(argument));
        } else if (argument == "--out") {
            SetOnce(settings.out, argument, arguments.ValueOf(argument));
        } else if (argument == "--presets") {
            settings.listPresets = true;
        } else if (argument.rfind("--", 0) != 0 && argument.find('=') != std::string::npos) {
            settings.assignments.push_back(argument);
        } else {
            Usage("unknown argument '" + argument + "' for settings");
        }
    }
    // --presets excludes every other option except --plugin.
    if (settings.listPresets &&
        (settings.from || settings.preset || settings.out || !settings.assignments.empty())) {
        Usage("settings --presets takes no other option");
    }
    if (settings.plugin.empty()) {
        settings.plugin = defaultPlugin;
    }
    return settings;
}

} // namespace

Command ParseCommandLine(const std::vector<std::string>& args, const std::string& defaultPlugin) {
    if (args.empty()) {
        Usage("no command given");
    }
    const std::string& command = args[0];
    Arguments arguments(args, 1);
    // "--help", "-h" and "help" as the first word give general help, unless the next word names a
    // command with its own help text.
    if (command == "--help" || command == "-h" || command == "help") {
        // "help render" and "--help render" ask for one command's help.
        if (args.size() > 1 && !CommandHelp(args[1]).empty()) {
            return HelpCommand{CommandHelp(args[1])};
        }
        return HelpCommand{GeneralHelp()};
    }
    // --help or -h anywhere after the command gives that command's help before its options are
    // parsed, so even a line that would fail to parse gets help. For a command without help text,
    // parsing goes on and the word is rejected as an unknown argument.
    const bool askedForHelp = std::any_of(args.begin() + 1, args.end(), [](const std::string& arg) {
        return arg == "--help" || arg == "-h";
    });
    if (askedForHelp && !CommandHelp(command).empty()) {
        return HelpCommand{CommandHelp(command)};
    }
    if (command == "info") {
        return InfoCommand{ParsePluginOnly(arguments, command, defaultPlugin)};
    }
    if (command == "about") {
        return AboutCommand{ParsePluginOnly(arguments, command, defaultPlugin)};
    }
    if (command == "setup") {
        return ParseSetup(arguments, defaultPlugin);
    }
    if (command == "render") {
        return ParseRender(arguments, defaultPlugin);
    }
    if (command == "settings") {
        return ParseSettings(arguments, defaultPlugin);
    }
    // Usage never returns, so no return value is needed after it.
    Usage("unknown command '" + command + "'");
}
