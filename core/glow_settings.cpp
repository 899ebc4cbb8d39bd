/*
 * Builds a new filter's default settings and moves settings to and from the host's 96-byte block
 * by plain byte copies, which depend on the header's layout asserts. Loading checks the block's
 * leading version tag first, so a block with any other tag leaves the current settings as they
 * were.
 */
#include "glow_settings.h"

#include <cstring>

namespace {
constexpr GlowCurve DEFAULT_CURVE{0.0f, CURVE_SMOOTH, 1.0f};
}

GlowSettings DefaultGlowSettings() {
    GlowSettings settings{};
    settings.version = GLOW_SETTINGS_VERSION;
    settings.effectChannel = 0;
    settings.birthSize = 5;
    settings.deathSize = 5;
    settings.birthStrength = 1.0f;
    settings.deathStrength = 0.0f;
    settings.updateZBuffer = 0;
    settings.idToGBuffer = 0;
    settings.idToMtlBuffer = 1;
    settings.birthColor = BMM_Color_64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    settings.deathColor = BMM_Color_64{0, 0, 0, 0};
    settings.colorSource = COLOR_SOURCE_MATERIAL;
    settings.sizeCurve = DEFAULT_CURVE;
    settings.colorCurve = DEFAULT_CURVE;
    settings.strengthCurve = DEFAULT_CURVE;
    return settings;
}

int SaveGlowSettings(const GlowSettings& settings, void* block) {
    if (block == nullptr) {
        return 0;
    }
    // GLOW_SETTINGS_SIZE equals sizeof(GlowSettings), so every field is copied, the reserved bytes
    // included.
    std::memcpy(block, &settings, GLOW_SETTINGS_SIZE);
    return 1;
}

int LoadGlowSettings(GlowSettings& settings, const void* block) {
    if (block == nullptr) {
        return 0;
    }
    std::int32_t tag = 0;
    // The tag is copied out rather than read through a cast, so a block at any alignment works.
    std::memcpy(&tag, block, sizeof tag);
    if (tag != GLOW_SETTINGS_VERSION) {
        return 0;
    }
    std::memcpy(&settings, block, GLOW_SETTINGS_SIZE);
    return 1;
}
