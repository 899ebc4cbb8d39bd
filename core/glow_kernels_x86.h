#pragma once

// Pieces that the SSE2 and AVX2 kernels share. They have internal linkage:
// the AVX2 file compiles them with AVX2 enabled, and the linker must not hand
// that copy to the SSE2 kernels.

#include "sdk/bmm_color.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace glow::x86 {
namespace {

// channel × w is clamped to this before the truncating conversion: the
// conversion turns every value it cannot hold into INT32_MIN, whose low 16
// bits (0) match TruncateToInt32 for NaN and for values at or below INT32_MIN,
// but not for values at or above INT32_MAX, which TruncateToInt32 takes to
// INT32_MAX (low 16 bits 0xFFFF). The clamp keeps NaN as NaN.
constexpr double TRUNCATION_LIMIT = std::numeric_limits<std::int32_t>::max();

// Low 16 bits of each of four int32 lanes, packed into the low 64 bits.
inline __m128i Low16Of4(__m128i values) {
    const __m128i signExtendedLow = _mm_srai_epi32(_mm_slli_epi32(values, 16), 16);
    return _mm_packs_epi32(signExtendedLow, signExtendedLow);
}

// Saturating adds of `count` pixels, two at a time, for what the wider unit
// leaves over.
inline void AddSaturatingTail(BMM_Color_64* pixels, const BMM_Color_64* gains, std::size_t count) {
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + k);
        const __m128i sum = _mm_adds_epu16(
            _mm_loadu_si128(at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(gains + k)));
        _mm_storeu_si128(at, sum);
    }
    if (k < count) {
        const __m128i sum =
            _mm_adds_epu16(_mm_loadl_epi64(reinterpret_cast<__m128i*>(pixels + k)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gains + k)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + k), sum);
    }
}

} // namespace
} // namespace glow::x86
