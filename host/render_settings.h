#pragma once

// The settings a command works with: the filter's defaults, then a settings
// block, then a preset look, in that order.

#include "core/glow_settings.h"
#include "host/plugin_library.h"

#include <optional>
#include <string>

// The filter's settings as the plug-in saves them, read as the known
// layout; HostError (EXIT_BAD_PLUGIN) for a block of another size.
GlowSettings SavedSettings(ImageFilter& filter);

// Loads the settings block file `path` into `filter`, read no further than
// one byte past a block; HostError (EXIT_BAD_INPUT) for a file that is no
// block or a block the filter refuses.
void LoadSettingsFile(ImageFilter& filter, const std::string& path);

// Loads `settings` into `filter`; HostError (EXIT_BAD_INPUT) when refused.
void LoadSettings(ImageFilter& filter, const GlowSettings& settings, const std::string& what);

// Applies the block file `block` (when given) and then the preset `preset`
// (when given) to `filter`, and returns the settings it ends with.
GlowSettings ApplySettingsOptions(ImageFilter& filter, const std::optional<std::string>& block,
                                  const std::optional<std::string>& preset);

// Prints a warning line on stderr for each setting outside the dialog's
// ranges: stored as given, but probably not what the user meant.
void WarnAboutSettings(const GlowSettings& settings);
