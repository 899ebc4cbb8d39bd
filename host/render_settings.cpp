#include "host/render_settings.h"

#include "host/frame_render.h"
#include "host/host_error.h"
#include "host/presets.h"
#include "host/settings_fields.h"

#include <cstdio>

GlowSettings SavedSettings(ImageFilter& filter) {
    if (filter.EvaluateConfigure() != sizeof(GlowSettings)) {
        throw HostError(EXIT_BAD_PLUGIN, "the plug-in's settings block is " +
                                             std::to_string(filter.EvaluateConfigure()) +
                                             " bytes, not " + std::to_string(sizeof(GlowSettings)));
    }
    GlowSettings settings{};
    filter.SaveConfigure(&settings);
    return settings;
}

void LoadSettings(ImageFilter& filter, const GlowSettings& settings, const std::string& what) {
    GlowSettings copy = settings; // the host hands out a block of its own
    if (filter.LoadConfigure(&copy) == 0) {
        throw HostError(EXIT_BAD_INPUT, "the plug-in refused " + what + " (version must stay " +
                                            std::to_string(GLOW_SETTINGS_VERSION) + ")");
    }
}

GlowSettings ApplySettingsOptions(ImageFilter& filter, const std::optional<std::string>& block,
                                  const std::optional<std::string>& preset) {
    if (block) {
        LoadSettingsBlock(filter, ReadSettingsBlock(filter, *block), *block);
    }
    GlowSettings settings = SavedSettings(filter);
    if (preset) {
        ApplyPreset(settings, *preset);
        LoadSettings(filter, settings, "the preset '" + *preset + "'");
        settings = SavedSettings(filter);
    }
    return settings;
}

void WarnAboutSettings(const GlowSettings& settings) {
    for (const std::string& warning : SettingsWarnings(settings)) {
        std::fprintf(stderr, "glowhost: warning: %s\n", warning.c_str());
    }
}
