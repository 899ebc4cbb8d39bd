#pragma once

// Every rule of the glow's arithmetic lives here: sums, products and
// quotients in double precision, float32 rounding exactly where a quantity is
// stored as float32, and one conversion to integers that truncates toward
// zero and is defined for every input.

#include "core/glow_settings.h"
#include "sdk/bmm_color.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace glow {

// Stores a double-precision result as float32, to nearest.
inline float RoundToFloat32(double value) {
    return static_cast<float>(value);
}

// A float32 quantity read as double for the next double-precision step.
inline double Widen(float value) {
    return static_cast<double>(value);
}

// A result stored as float32 and read back as double: the two steps together.
inline double ThroughFloat32(double value) {
    return Widen(RoundToFloat32(value));
}

// Truncates toward zero into 32 bits. NaN gives 0; values beyond the int32
// range give the nearest end of it.
inline std::int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// Low 16 bits of a truncated value, as channels and increments keep them.
inline std::uint16_t Low16(std::int32_t value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

// Particle life of a life byte 1..255: b / 255 as float32.
inline float LifeOf(std::uint8_t lifeByte) {
    return RoundToFloat32(lifeByte / 255.0);
}

// float32 0.01, used in double-precision arithmetic.
constexpr float GLOW_STRENGTH_SCALE = 0.01f;

// Value of `curve` at particle life L.
float CurveValue(const GlowCurve& curve, float life);

// What one splat derives from the settings and the particle before it draws.
struct SplatShape {
    std::int32_t radius;
    float strength;
    BMM_Color_64 color;
};

SplatShape DeriveSplatShape(const GlowSettings& settings, const BMM_Color_64& source, float life);

// r × r as float32, from the exact integer product.
inline float RadiusSquared(std::int64_t radius) {
    return static_cast<float>(radius * radius);
}

// Falloff f of footprint offset (i, dy) of a splat with radius r: the
// smoothstep of d. It depends on the radius only.
inline float OffsetFalloff(std::int64_t radius, float radiusSquared, std::int64_t i,
                           std::int64_t dy) {
    // Each quantity is stored as float32 and read back as double for the next step.
    const std::int64_t numerator = radius * radius - i * i - dy * dy;
    const double d = ThroughFloat32(static_cast<double>(numerator) / Widen(radiusSquared));
    return RoundToFloat32((d * d) * (3.0 - 2.0 * d));
}

// Weight w of an offset with falloff f in a splat of strength S.
inline float WeightOfFalloff(float falloff, float strength) {
    const double f = Widen(falloff);
    return RoundToFloat32((f * (f * Widen(strength))) * Widen(GLOW_STRENGTH_SCALE));
}

// Weight w of footprint offset (i, dy) of a splat with radius r and strength S.
inline float OffsetWeight(std::int64_t radius, float radiusSquared, std::int64_t i, std::int64_t dy,
                          float strength) {
    return WeightOfFalloff(OffsetFalloff(radius, radiusSquared, i, dy), strength);
}

// Whether every weight of a splat of strength S lies in 0..1: the falloff
// lies in 0..1 for every offset that a splat visits, so the weight lies
// between 0 and S × 0.01 rounded, which is at most 1 for S up to 100.
inline bool UnitWeightsForStrength(float strength) {
    return strength >= 0.0f && strength <= 100.0f;
}

// Per-channel increment of a glow colour at weight w: the low 16 bits of
// truncate(channel × w).
inline BMM_Color_64 IncrementOf(const BMM_Color_64& color, float weight) {
    const double w = Widen(weight);
    return BMM_Color_64{Low16(TruncateToInt32(color.r * w)), Low16(TruncateToInt32(color.g * w)),
                        Low16(TruncateToInt32(color.b * w)), Low16(TruncateToInt32(color.a * w))};
}

// Per-channel increment of footprint offset (i, dy) of a splat with radius r.
inline BMM_Color_64 OffsetIncrement(std::int64_t radius, float radiusSquared, std::int64_t i,
                                    std::int64_t dy, float strength, const BMM_Color_64& color) {
    return IncrementOf(color, OffsetWeight(radius, radiusSquared, i, dy, strength));
}

// Adds an increment channel by channel, each sum saturating at 65535.
inline void AddSaturating(BMM_Color_64& pixel, const BMM_Color_64& increment) {
    const auto add = [](std::uint16_t value, std::uint16_t gain) {
        const std::int32_t sum = std::int32_t{value} + gain;
        return sum >= 65535 ? std::uint16_t{65535} : static_cast<std::uint16_t>(sum);
    };
    // Built whole and stored at once: the frame write that follows copies the
    // pixel as one 64-bit word, which four 16-bit stores just before would stall.
    const std::uint64_t sum = std::uint64_t{add(pixel.r, increment.r)} |
                              std::uint64_t{add(pixel.g, increment.g)} << 16 |
                              std::uint64_t{add(pixel.b, increment.b)} << 32 |
                              std::uint64_t{add(pixel.a, increment.a)} << 48;
    std::memcpy(&pixel, &sum, sizeof pixel);
}

} // namespace glow
