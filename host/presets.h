#pragma once

#include "core/glow_settings.h"

#include <string>
#include <vector>

// Preset looks: text files of `NAME=VALUE` lines as AssignSetting reads
// them, where blank lines and lines that start with '#' are skipped. The
// presets that come with glowhost are the files NAME.txt in the folder
// `presets` beside the program.

// That folder, or "" when there is none.
std::string PresetFolder();

// The names of the presets in that folder (file names without ".txt"),
// sorted; none without the folder.
std::vector<std::string> PresetNames();

// Applies a preset on top of `settings`. `nameOrFile` is read as a file when
// it ends in ".txt" or holds a folder separator, and as the name of a preset
// in PresetFolder() otherwise. HostError:
// EXIT_USAGE for an unknown name (listing the known ones) or a bad line
// (naming the file and line); EXIT_BAD_INPUT for a file that cannot be read.
// On error `settings` is left as it was.
void ApplyPreset(GlowSettings& settings, const std::string& nameOrFile);
