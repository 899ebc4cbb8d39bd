/*
 * Works out one splat's radius, strength and colour from the glow settings and a particle's life.
 * Each is a birth and a death value blended by a curve evaluated at that life.
 */
#include "glow_arithmetic.h"

#include "core/eval_curve.h"

namespace glow {

float CurveValue(const GlowCurve& curve, float life) {
    return EvalCurve(curve.type, life, curve.low, curve.high);
}

namespace {

// Birth and death blended by t: death × t + birth × (1 − t).
double Blend(double birth, double death, float factor) {
    const double t = Widen(factor);
    return death * t + birth * (1.0 - t);
}

std::uint16_t BlendChannel(std::uint16_t birth, std::uint16_t death, float t) {
    return Low16(TruncateToInt32(Blend(birth, death, t)));
}

} // namespace

SplatShape DeriveSplatShape(const GlowSettings& settings, const BMM_Color_64& source, float life) {
    SplatShape shape{};

    const float tSize = CurveValue(settings.sizeCurve, life);
    // Truncates toward zero: birth 10, death 20 and t 0.25 give 12.5, so the radius is 12.
    shape.radius = TruncateToInt32(Blend(settings.birthSize, settings.deathSize, tSize));

    const float tStrength = CurveValue(settings.strengthCurve, life);
    // Blended in double precision and rounded once to float32, the width that SplatShape stores.
    shape.strength = RoundToFloat32(
        Blend(Widen(settings.birthStrength), Widen(settings.deathStrength), tStrength));

    if (settings.colorSource == COLOR_SOURCE_MATERIAL) {
        shape.color = source;
    } else {
        const float tColor = CurveValue(settings.colorCurve, life);
        shape.color.r = BlendChannel(settings.birthColor.r, settings.deathColor.r, tColor);
        shape.color.g = BlendChannel(settings.birthColor.g, settings.deathColor.g, tColor);
        shape.color.b = BlendChannel(settings.birthColor.b, settings.deathColor.b, tColor);
        // Alpha always comes from the source pixel; only red, green and blue are blended.
        shape.color.a = source.a;
    }
    return shape;
}

} // namespace glow
