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

// Low 16 bits of each int32 lane of `first` and then of `second`, as eight
// 16-bit lanes: two pixels' increments.
inline __m128i Low16Of8(__m128i first, __m128i second) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(second, 16), 16));
}

// Stores the increments of offsets k and k + 1 (`pair`, k's in the low half)
// to right[k], right[k + 1] and, mirrored, to left[−k], left[−k − 1].
inline void StoreMirroredPair(__m128i pair, BMM_Color_64* right, BMM_Color_64* left,
                              std::size_t k) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + k), pair);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left - k - 1), _mm_shuffle_epi32(pair, 0x4E));
}

inline void StoreMirroredOne(__m128i one, BMM_Color_64* right, BMM_Color_64* left, std::size_t k) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(right + k), one);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(left - k), one);
}

inline void AddTwo(BMM_Color_64* pixels, __m128i gains) {
    __m128i* at = reinterpret_cast<__m128i*>(pixels);
    _mm_storeu_si128(at, _mm_adds_epu16(_mm_loadu_si128(at), gains));
}

inline void AddOne(BMM_Color_64* pixel, __m128i gain) {
    __m128i* at = reinterpret_cast<__m128i*>(pixel);
    _mm_storel_epi64(at, _mm_adds_epu16(_mm_loadl_epi64(at), gain));
}

// Saturating adds of `count` pixels, two at a time, for what the wider unit
// leaves over.
inline void AddSaturatingTail(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                              std::size_t count) {
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gains + k));
        AddTwo(first + k, pair);
        if (second != nullptr) {
            AddTwo(second + k, pair);
        }
    }
    if (k < count) {
        const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gains + k));
        AddOne(first + k, one);
        if (second != nullptr) {
            AddOne(second + k, one);
        }
    }
}

} // namespace
} // namespace glow::x86
