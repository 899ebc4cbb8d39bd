#pragma once

// The two inner loops of the band render, in vector form: increments of a
// run of weights for one glow colour, and saturating adds of a run of
// increments onto one or two rows of pixels. Each kernel set gives exactly
// what the scalar rules of glow_arithmetic.h give (IncrementOf,
// AddSaturating), for every weight, NaN and infinities included.

#include "sdk/bmm_color.h"

#include <cstddef>

namespace glow {

// The vector unit that a render's kernels use. Best is AVX2 where the
// processor and the system offer it, else SSE2 (every x86-64 has it), else
// the scalar rules themselves.
enum class VectorUnit { Best, Scalar, Sse2, Avx2 };

struct GlowKernels {
    // right[k] = IncrementOf(color, weights[k]) and left[−k] = the same, for
    // k < count: one footprint row's increments, mirrored about its centre.
    void (*mirroredIncrements)(const float* weights, std::size_t count, const BMM_Color_64& color,
                               BMM_Color_64* right, BMM_Color_64* left);
    // first[k] and, unless it is null, second[k] gain gains[k], channel by
    // channel, saturating at 65535.
    void (*addSaturating)(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                          std::size_t count);
};

// Whether this processor and build can run `unit`'s kernels.
bool VectorUnitAvailable(VectorUnit unit);
// The kernels of `unit`; Best, or a unit that is not available, picks the
// best available one.
GlowKernels KernelsFor(VectorUnit unit);

// The kernel sets themselves, for KernelsFor.
GlowKernels ScalarKernels();
#if defined(__x86_64__)
GlowKernels Sse2Kernels();
GlowKernels Avx2Kernels();
#endif

} // namespace glow
