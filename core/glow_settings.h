#pragma once

#include "sdk/bmm_color.h"

#include <bit>
#include <cstddef>
#include <cstdint>

constexpr std::int32_t GLOW_SETTINGS_VERSION = 1001;
constexpr std::uint32_t GLOW_SETTINGS_SIZE = 96;

// Colour sources; the values are the ids of the setup dialog's radio buttons.
constexpr std::int32_t COLOR_SOURCE_MATERIAL = 1003;
constexpr std::int32_t COLOR_SOURCE_USER = 1004;

// Curve shapes.
constexpr std::int32_t CURVE_SMOOTH = 0;
constexpr std::int32_t CURVE_EASE_OUT = 1;
constexpr std::int32_t CURVE_EASE_IN = 2;

// Curve indices, in the order of the curves in GlowSettings.
constexpr int CURVE_SIZE = 0;
constexpr int CURVE_COLOR = 1;
constexpr int CURVE_STRENGTH = 2;
constexpr int CURVE_COUNT = 3;

// Maps particle life to a birth/death blend factor in [0, 1].
struct GlowCurve {
    float low;         // below it the curve is 0
    std::int32_t type; // CURVE_SMOOTH, CURVE_EASE_OUT or CURVE_EASE_IN
    float high;        // above it the curve is 1
};

// The filter's whole persistent state. The record is the stored block: 96
// bytes, little-endian, IEEE single-precision floats.
struct GlowSettings {
    std::int32_t version;
    std::int32_t effectChannel;
    std::int32_t birthSize;
    std::int32_t deathSize;
    float birthStrength;
    float deathStrength;
    std::int32_t updateZBuffer;
    std::int32_t idToGBuffer;
    std::int32_t idToMtlBuffer;
    BMM_Color_64 birthColor;
    BMM_Color_64 deathColor;
    std::int32_t colorSource;
    std::uint8_t reserved[4]; // never interpreted; carried through load and save
    GlowCurve sizeCurve;
    GlowCurve colorCurve;
    GlowCurve strengthCurve;
};

static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(float) == 4 && sizeof(GlowCurve) == 12);
static_assert(offsetof(GlowCurve, low) == 0);
static_assert(offsetof(GlowCurve, type) == 4);
static_assert(offsetof(GlowCurve, high) == 8);
static_assert(sizeof(GlowSettings) == GLOW_SETTINGS_SIZE);
static_assert(offsetof(GlowSettings, version) == 0);
static_assert(offsetof(GlowSettings, effectChannel) == 4);
static_assert(offsetof(GlowSettings, birthSize) == 8);
static_assert(offsetof(GlowSettings, deathSize) == 12);
static_assert(offsetof(GlowSettings, birthStrength) == 16);
static_assert(offsetof(GlowSettings, deathStrength) == 20);
static_assert(offsetof(GlowSettings, updateZBuffer) == 24);
static_assert(offsetof(GlowSettings, idToGBuffer) == 28);
static_assert(offsetof(GlowSettings, idToMtlBuffer) == 32);
static_assert(offsetof(GlowSettings, birthColor) == 36);
static_assert(offsetof(GlowSettings, deathColor) == 44);
static_assert(offsetof(GlowSettings, colorSource) == 52);
static_assert(offsetof(GlowSettings, reserved) == 56);
static_assert(offsetof(GlowSettings, sizeCurve) == 60);
static_assert(offsetof(GlowSettings, colorCurve) == 72);
static_assert(offsetof(GlowSettings, strengthCurve) == 84);

// The settings of a new filter. The reserved bytes are zero.
GlowSettings DefaultGlowSettings();

// Copies the settings whole into `block` (96 bytes). 0 for a null block.
int SaveGlowSettings(const GlowSettings& settings, void* block);
// Copies a stored block whole over the settings, 1; or leaves them as they
// are and returns 0 when the block is null or its tag is not the current one.
int LoadGlowSettings(GlowSettings& settings, const void* block);
