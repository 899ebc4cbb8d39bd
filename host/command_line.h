#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// glowhost info [--plugin PATH]
struct InfoCommand {
    std::string plugin;
};

// glowhost render [--plugin PATH] [--settings BLOCK] --out OUT
//   (--demo [--size WxH] [--seed N] [--write-inputs PREFIX] | --frame FRAME --life LIFE --mtl MTL)
//   [--before PATH] [--threads N] [--frames SPEC [--skip-existing] [--stop-on-error] [--jobs N]]
// With --frames, the paths may hold a frame-number pattern (and --out must).
struct RenderCommand {
    std::string plugin;
    std::optional<std::string> settings;
    std::string out;
    bool demo = false;
    int width = 1280;
    int height = 720;
    std::uint32_t seed = 1;
    std::string frame;
    std::string life;
    std::string mtl;
    std::optional<std::string> before;
    std::optional<std::string> glowOnly; // what the glow added, as its own image
    std::optional<std::string> writeInputs;
    std::optional<std::string> preset; // a preset look, applied after --settings
    bool quiet = false;                // no line about what glowed
    int threads = 0; // render threads of each frame; 0: the CPUs given, shared among the jobs
    // A sequence: the frames to render, in order; empty for a single frame.
    std::vector<int> frames;
    bool skipExisting = false;
    bool stopOnError = false;
    int jobs = 0; // frames in flight; 0: as many as pay off on the CPUs given
};

// glowhost settings [--plugin PATH] [--from BLOCK] [--preset P] [NAME=VALUE ...] [--out BLOCK]
// glowhost settings --presets
struct SettingsCommand {
    std::string plugin;
    std::optional<std::string> from;
    std::optional<std::string> preset;
    bool listPresets = false;
    std::vector<std::string> assignments;
    std::optional<std::string> out;
};

// glowhost setup [--plugin PATH] --settings BLOCK
struct SetupCommand {
    std::string plugin;
    std::string settings;
};

// glowhost about [--plugin PATH]
struct AboutCommand {
    std::string plugin;
};

// --help, alone or after a command: the text to print.
struct HelpCommand {
    std::string text;
};

using Command = std::variant<HelpCommand, InfoCommand, RenderCommand, SettingsCommand, SetupCommand,
                             AboutCommand>;

// The command that the arguments (without the program name) ask for;
// HostError (EXIT_USAGE) when they are wrong. `defaultPlugin` is used
// without --plugin.
Command ParseCommandLine(const std::vector<std::string>& args, const std::string& defaultPlugin);
