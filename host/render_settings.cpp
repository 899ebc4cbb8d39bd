/*
 * Moves GlowSettings between the host and the filter as raw byte blocks sized by
 * EvaluateConfigure, throwing HostError on a size mismatch or a refusal. ApplySettingsOptions
 * loads a block file into the filter and reads the settings back. It then applies a preset on top,
 * loads it and reads back once more, so the returned settings are what the filter saved last.
 */
#include "host/render_settings.h"

#include "host/atomic_file.h"
#include "host/host_error.h"
#include "host/presets.h"
#include "host/settings_fields.h"

#include <cstdint>
#include <cstdio>
#include <vector>

GlowSettings SavedSettings(ImageFilter& filter) {
    // SaveConfigure writes the filter's block into `settings`, so the block's size must equal the
    // struct's first.
    if (filter.EvaluateConfigure() != sizeof(GlowSettings)) {
        throw HostError(EXIT_BAD_PLUGIN, "the plug-in's settings block is " +
                                             std::to_string(filter.EvaluateConfigure()) +
                                             " bytes, not " + std::to_string(sizeof(GlowSettings)));
    }
    GlowSettings settings{};
    filter.SaveConfigure(&settings);
    return settings;
}

namespace {

// Hands `block` (a copy of the host's own) to the filter; `refused` is the
// error when the filter keeps its settings instead.
void LoadBlock(ImageFilter& filter, std::vector<std::uint8_t> block, const std::string& refused) {
    // A LoadConfigure result of 0 is the filter refusing the block.
    if (filter.LoadConfigure(block.data()) == 0) {
        throw HostError(EXIT_BAD_INPUT, refused);
    }
}

} // namespace

void LoadSettings(ImageFilter& filter, const GlowSettings& settings, const std::string& what) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings);
    LoadBlock(filter, std::vector<std::uint8_t>(bytes, bytes + sizeof settings),
              "the plug-in refused " + what + " (version must stay " +
                  std::to_string(GLOW_SETTINGS_VERSION) + ")");
}

void LoadSettingsFile(ImageFilter& filter, const std::string& path) {
    const unsigned long size = filter.EvaluateConfigure();
    // One byte more than a block tells a longer file; no need to read on.
    std::vector<std::uint8_t> block = ReadFileStart(path, std::size_t{size} + 1);
    if (block.size() != size) {
        const std::string found =
            block.size() > size
                ? "more than " + std::to_string(size) + " bytes"
                : std::to_string(block.size()) + " bytes, not " + std::to_string(size);
        throw HostError(EXIT_BAD_INPUT, "'" + path + "' is not a settings block: " + found);
    }
    LoadBlock(filter, std::move(block), "the plug-in refused the settings block '" + path + "'");
}

GlowSettings ApplySettingsOptions(ImageFilter& filter, const std::optional<std::string>& block,
                                  const std::optional<std::string>& preset) {
    if (block) {
        LoadSettingsFile(filter, *block);
    }
    GlowSettings settings = SavedSettings(filter);
    if (preset) {
        ApplyPreset(settings, *preset);
        LoadSettings(filter, settings, "the preset '" + *preset + "'");
        // The filter's saved copy, not the preset's, is what gets returned.
        settings = SavedSettings(filter);
    }
    return settings;
}

void WarnAboutSettings(const GlowSettings& settings) {
    for (const std::string& warning : SettingsWarnings(settings)) {
        std::fprintf(stderr, "glowhost: warning: %s\n", warning.c_str());
    }
}
