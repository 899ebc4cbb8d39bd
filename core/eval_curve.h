#pragma once

#include <cstdint>

// Maps particle life x to an interpolation factor in [0, 1] through a curve of
// the given type between its low and high clips. Below `low` the factor is 0,
// above `high` it is 1; an unknown type gives 0 between the clips. A curve
// whose clips are equal, evaluated exactly there, gives NaN (0 / 0): callers
// convert through glow::TruncateToInt32, which takes NaN as 0.
float EvalCurve(std::int32_t type, float x, float low, float high);
