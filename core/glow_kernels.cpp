/*
 * Scalar forms of the band kernels, and the choice of kernel set for a render. Scalar drawing
 * walks each footprint row of a splat, computes one increment per column distance and adds it to
 * the right and left pixel in one or both band rows. KernelsFor checks the requested unit against
 * what the processor and build offer, falling back to the best available set.
 */
#include "glow_kernels.h"

#include "core/glow_arithmetic.h"
#include "core/splat_rows.h"

#include <algorithm>

namespace glow {

namespace {

void ScalarAddSaturating(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                         std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        AddSaturating(first[k], gains[k]);
    }
    // With a null second this loop runs zero times, so only the first row gains.
    for (std::size_t k = 0; second != nullptr && k < count; ++k) {
        AddSaturating(second[k], gains[k]);
    }
}

// Column `column` (relative to the particle) of both rows gains `increment`.
void AddToRows(const FootprintRow& row, std::ptrdiff_t column, const BMM_Color_64& increment) {
    AddSaturating(row.first[column], increment);
    if (row.second != nullptr) {
        AddSaturating(row.second[column], increment);
    }
}

void ScalarDrawRow(const SplatRows& splat, const FootprintRow& row) {
    const auto increment = [&](std::ptrdiff_t i) {
        // Falloffs are stored as double; rounding them here gives WeightOfFalloff the float32
        // falloff it takes.
        const float falloff = RoundToFloat32(row.falloffs[i]);
        return IncrementOf(splat.color, WeightOfFalloff(falloff, splat.strength));
    };
    // A centre row draws nothing at offset 0 here. A side row's doubled increment saturates first,
    // so 40000 twice becomes 65535 before the pixel add.
    if (row.sideRow) {
        // Left and right pixel of offset 0: two saturating adds.
        BMM_Color_64 twice = increment(0);
        AddSaturating(twice, increment(0));
        AddToRows(row, 0, twice);
    }
    // One increment serves both sides, up to the longer one: lastRight 2 and lastLeft 5 draw
    // distances 3..5 on the left only.
    for (std::ptrdiff_t i = 1, last = std::max(row.lastRight, row.lastLeft); i <= last; ++i) {
        const BMM_Color_64 gain = increment(i);
        if (i <= row.lastRight) {
            AddToRows(row, i, gain);
        }
        if (i <= row.lastLeft) {
            AddToRows(row, -i, gain);
        }
    }
}

void ScalarDrawSplatRows(const SplatRows& splat) {
    ForEachFootprintRow(splat, [&](const FootprintRow& row) { ScalarDrawRow(splat, row); });
}

std::size_t ScalarFindParticles(const unsigned char* life, const std::uint8_t* effects,
                                std::size_t count, std::uint8_t channel, std::int32_t* columns) {
    std::size_t found = 0;
    for (std::size_t x = 0; x < count; ++x) {
        if (life[x] != 0 && effects[x] == channel) {
            columns[found++] = static_cast<std::int32_t>(x);
        }
    }
    return found;
}

} // namespace

std::size_t FindParticlesScalar(const unsigned char* life, const std::uint8_t* effects,
                                std::size_t count, std::uint8_t channel, std::int32_t* columns) {
    return ScalarFindParticles(life, effects, count, channel, columns);
}

GlowKernels ScalarKernels() {
    return GlowKernels{ScalarDrawSplatRows, ScalarAddSaturating, ScalarFindParticles};
}

bool VectorUnitAvailable(VectorUnit unit) {
    switch (unit) {
    case VectorUnit::Best:
    case VectorUnit::Scalar:
        return true;
#if defined(__x86_64__)
    case VectorUnit::Sse2:
        return true;
    // Only AVX2 needs a runtime check; every x86-64 has SSE2.
    case VectorUnit::Avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
    case VectorUnit::Sse2:
    case VectorUnit::Avx2:
        return false;
#endif
    }
    return false;
}

GlowKernels KernelsFor(VectorUnit unit) {
    // An unavailable request becomes Best, so on x86-64 a request for Avx2 on a processor without
    // it gets the SSE2 set.
    if (unit != VectorUnit::Best && !VectorUnitAvailable(unit)) {
        unit = VectorUnit::Best;
    }
    switch (unit) {
    case VectorUnit::Scalar:
        return ScalarKernels();
#if defined(__x86_64__)
    case VectorUnit::Sse2:
        return Sse2Kernels();
    case VectorUnit::Avx2:
        return Avx2Kernels();
    case VectorUnit::Best:
        return VectorUnitAvailable(VectorUnit::Avx2) ? Avx2Kernels() : Sse2Kernels();
#else
    case VectorUnit::Sse2:
    case VectorUnit::Avx2:
    case VectorUnit::Best:
        return ScalarKernels();
#endif
    }
    return ScalarKernels();
}

} // namespace glow
