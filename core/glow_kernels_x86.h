#pragma once

// Pieces that the SSE2 and AVX2 kernels share. They have internal linkage:
// the AVX2 file compiles them with AVX2 enabled, and the linker must not hand
// that copy to the SSE2 kernels. For the same reason they call nothing with
// external linkage that could be compiled there too.

#include "core/glow_kernels.h"
#include "core/splat_rows.h"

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

// Weights of two falloffs, in the same order of operations as
// WeightOfFalloff: (f × (f × S)) × scale, rounded to float32.
inline __m128d WeightsOfTwo(__m128d falloffs, __m128d strength, __m128d scale) {
    const __m128d w = _mm_mul_pd(_mm_mul_pd(falloffs, _mm_mul_pd(falloffs, strength)), scale);
    return _mm_cvtps_pd(_mm_cvtpd_ps(w));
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

// Particles sixteen pixels at a time: a mask of the pixels whose life byte is
// not 0 and whose material-effects byte is the channel, then its set bits.
inline std::size_t FindParticles16(const unsigned char* life, const std::uint8_t* effects,
                                   std::size_t count, std::uint8_t channel, std::int32_t* columns) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(channel));
    std::size_t found = 0;
    std::size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i lives = _mm_loadu_si128(reinterpret_cast<const __m128i*>(life + x));
        const __m128i chosen =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(effects + x)), wanted);
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(lives, zero), chosen)));
        while (mask != 0) {
            columns[found++] = static_cast<std::int32_t>(x) + __builtin_ctz(mask);
            mask &= mask - 1;
        }
    }
    // The last pixels one by one; their columns count from x.
    const std::size_t rest =
        FindParticlesScalar(life + x, effects + x, count - x, channel, columns + found);
    for (std::size_t k = found; k < found + rest; ++k) {
        columns[k] += static_cast<std::int32_t>(x);
    }
    return found + rest;
}

inline std::ptrdiff_t Smaller(std::ptrdiff_t a, std::ptrdiff_t b) {
    return a < b ? a : b;
}

// A footprint row drawn with the increments held in registers, so that each
// one is added straight to its right and left pixel in both rows, with no
// store and reload in between. `Lanes` computes WIDTH consecutive increments
// at once from their falloffs (Increments, a Wide value; the falloffs after
// the last one needed must be readable), reverses a Wide value's pixels
// (Reversed), or all but its first, moved up by one (ReversedAfterFirst: the
// first pixel's value is left undefined), sets its first pixel to twice the
// increment or to nothing (WithCentre), adds one to a row (AddWide), or only
// its first n pixels (AddFirst) or last n pixels (AddLast), n < WIDTH.
template <class Lanes> void DrawFootprintRowWith(const Lanes& lanes, const FootprintRow& row) {
    constexpr std::ptrdiff_t WIDTH = Lanes::WIDTH;
    using Wide = typename Lanes::Wide;
    const auto falloffOf = [&](std::ptrdiff_t i) { return row.falloffs + i; };
    const auto inRows = [&](auto add) {
        add(row.first);
        if (row.second != nullptr) {
            add(row.second);
        }
    };
    // Right of the particle from distance i on, WIDTH distances as one value.
    const auto addRight = [&](std::ptrdiff_t i, Wide gains) {
        inRows([&](BMM_Color_64* pixels) { Lanes::AddWide(pixels + i, gains); });
    };
    const auto addLeft = [&](std::ptrdiff_t i, Wide gains) {
        inRows([&](BMM_Color_64* pixels) {
            Lanes::AddWide(pixels - i - (WIDTH - 1), Lanes::Reversed(gains));
        });
    };
    // The last n < WIDTH distances from i on.
    const auto addRightFirst = [&](std::ptrdiff_t i, Wide gains, std::ptrdiff_t n) {
        inRows([&](BMM_Color_64* pixels) { Lanes::AddFirst(pixels + i, gains, n); });
    };
    const auto addLeftLast = [&](std::ptrdiff_t i, Wide gains, std::ptrdiff_t n) {
        inRows([&](BMM_Color_64* pixels) {
            Lanes::AddLast(pixels - i - (WIDTH - 1), Lanes::Reversed(gains), n);
        });
    };

    // Distances 0..WIDTH − 1 as one value: the particle's column and
    // right of it in one add, left of it from the same increments.
    const Wide first = lanes.Increments(falloffOf(0));
    const Wide centreAndRight = Lanes::WithCentre(first, row.sideRow);
    const std::ptrdiff_t rightCount = Smaller(row.lastRight + 1, WIDTH);
    inRows([&](BMM_Color_64* pixels) {
        if (rightCount == WIDTH) {
            Lanes::AddWide(pixels, centreAndRight);
        } else {
            Lanes::AddFirst(pixels, centreAndRight, rightCount);
        }
    });
    const std::ptrdiff_t leftCount = Smaller(row.lastLeft, WIDTH - 1);
    if (leftCount > 0) {
        // Distances WIDTH − 1..1 at columns x − WIDTH + 1..x − 1.
        const Wide leftOfCentre = Lanes::ReversedAfterFirst(first);
        inRows(
            [&](BMM_Color_64* pixels) { Lanes::AddLast(pixels - WIDTH, leftOfCentre, leftCount); });
    }
    std::ptrdiff_t i = WIDTH;
    // Distances drawn on both sides.
    for (; i + WIDTH - 1 <= Smaller(row.lastRight, row.lastLeft); i += WIDTH) {
        const Wide gains = lanes.Increments(falloffOf(i));
        addRight(i, gains);
        addLeft(i, gains);
    }
    if (row.lastRight == row.lastLeft) {
        if (i <= row.lastRight) {
            const Wide gains = lanes.Increments(falloffOf(i));
            addRightFirst(i, gains, row.lastRight - i + 1);
            addLeftLast(i, gains, row.lastLeft - i + 1);
        }
        return;
    }
    // One side reaches further: the other is clipped by the frame or chunk.
    std::ptrdiff_t right = i;
    for (; right + WIDTH - 1 <= row.lastRight; right += WIDTH) {
        addRight(right, lanes.Increments(falloffOf(right)));
    }
    if (right <= row.lastRight) {
        addRightFirst(right, lanes.Increments(falloffOf(right)), row.lastRight - right + 1);
    }
    std::ptrdiff_t left = i;
    for (; left + WIDTH - 1 <= row.lastLeft; left += WIDTH) {
        addLeft(left, lanes.Increments(falloffOf(left)));
    }
    if (left <= row.lastLeft) {
        addLeftLast(left, lanes.Increments(falloffOf(left)), row.lastLeft - left + 1);
    }
}

} // namespace
} // namespace glow::x86
