/*
 * Normalises x between the clips, rounding through float32 at each step, then shapes it with a
 * smoothstep, quadratic ease-out or cubic ease-in polynomial and clamps the rounded result to [0,
 * 1].
 */
#include "eval_curve.h"

#include "core/glow_arithmetic.h"
#include "core/glow_settings.h"

float EvalCurve(std::int32_t type, float x, float low, float high) {
    using glow::RoundToFloat32;
    using glow::ThroughFloat32;
    using glow::Widen;

    // A NaN x fails both tests and falls through to the curve.
    if (low > x) {
        return 0.0f;
    }
    if (x > high) {
        return 1.0f;
    }
    const double d = ThroughFloat32(Widen(x) - Widen(low));
    const double f = ThroughFloat32(d / (Widen(high) - Widen(low)));

    double shaped = 0.0;
    switch (type) {
    case CURVE_SMOOTH:
        shaped = (f * f) * (3.0 - 2.0 * f);
        break;
    case CURVE_EASE_OUT:
        shaped = f * (2.0 - f);
        break;
    case CURVE_EASE_IN:
        shaped = (f * f) * f;
        break;
    default:
        return 0.0f;
    }

    const float value = RoundToFloat32(shaped);
    if (value > 1.0f) {
        return 1.0f;
    }
    if (value < 0.0f) {
        return 0.0f;
    }
    return value;
}
