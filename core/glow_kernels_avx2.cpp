// Built with AVX2 enabled; called only where the processor has it. Nothing
// here may call a function with external linkage that other files compile
// too (inline functions of shared headers included): the linker could keep
// this file's AVX2 copy for all of them.

#include "core/glow_arithmetic.h"
#include "core/glow_kernels.h"
#include "core/glow_kernels_x86.h"

#include <immintrin.h>

namespace glow {

namespace {

void AddFour(BMM_Color_64* pixels, __m256i gains) {
    __m256i* at = reinterpret_cast<__m256i*>(pixels);
    _mm256_storeu_si256(at, _mm256_adds_epu16(_mm256_loadu_si256(at), gains));
}

void Avx2AddSaturating(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                       std::size_t count) {
    std::size_t k = 0;
    if (second != nullptr) {
        for (; k + 4 <= count; k += 4) {
            const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gains + k));
            AddFour(first + k, four);
            AddFour(second + k, four);
        }
    } else {
        for (; k + 4 <= count; k += 4) {
            AddFour(first + k, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gains + k)));
        }
    }
    x86::AddSaturatingTail(first + k, second != nullptr ? second + k : nullptr, gains + k,
                           count - k);
}

// Increments four at a time. With UNIT_WEIGHTS every weight lies in 0..1, so
// every product lies in 0..65535: it converts without the clamp, and packing
// with unsigned saturation keeps exactly its 16 bits. With FROM_WEIGHTS the
// values handed in are the weights themselves, worked out beforehand for a
// long row (WorkOutWeights); else they are falloffs, and the weights are
// worked out as the increments are, which costs shuffles but no pass of its
// own: the better choice for short rows.
template <bool UNIT_WEIGHTS, bool FROM_WEIGHTS> class Avx2Lanes {
  public:
    static constexpr std::ptrdiff_t WIDTH = 4;
    using Wide = __m256i;

    Avx2Lanes(const BMM_Color_64& color, float strength)
        : channels_(_mm256_set_pd(color.a, color.b, color.g, color.r)),
          limit_(_mm256_set1_pd(x86::TRUNCATION_LIMIT)),
          strength_(_mm256_set1_pd(static_cast<double>(strength))),
          scale_(_mm256_set1_pd(static_cast<double>(GLOW_STRENGTH_SCALE))) {}

    Wide Increments(const double* values) const {
        if constexpr (FROM_WEIGHTS) {
            return _mm256_set_m128i(Pack(Truncated(_mm256_broadcast_sd(values + 2)),
                                         Truncated(_mm256_broadcast_sd(values + 3))),
                                    Pack(Truncated(_mm256_broadcast_sd(values)),
                                         Truncated(_mm256_broadcast_sd(values + 1))));
        }
        // Weights in the same order of operations as WeightOfFalloff:
        // (f × (f × S)) × scale, rounded to float32.
        const __m256d f = _mm256_loadu_pd(values);
        const __m256d w = _mm256_mul_pd(_mm256_mul_pd(f, _mm256_mul_pd(f, strength_)), scale_);
        const __m256d weights = _mm256_cvtps_pd(_mm256_cvtpd_ps(w));
        return _mm256_set_m128i(Pack(Truncated(_mm256_permute4x64_pd(weights, 0xAA)),
                                     Truncated(_mm256_permute4x64_pd(weights, 0xFF))),
                                Pack(Truncated(_mm256_permute4x64_pd(weights, 0x00)),
                                     Truncated(_mm256_permute4x64_pd(weights, 0x55))));
    }
    static Wide Reversed(Wide four) { return _mm256_permute4x64_epi64(four, 0x1B); }
    static Wide ReversedAfterFirst(Wide four) {
        return _mm256_permute4x64_epi64(four, _MM_SHUFFLE(1, 2, 3, 0));
    }
    // The first pixel: its increment twice (two saturating adds, as the left
    // and right pixel of offset 0 get it), or nothing for the centre row.
    static Wide WithCentre(Wide four, bool twice) {
        const __m256i centre = twice ? _mm256_adds_epu16(four, four) : _mm256_setzero_si256();
        return _mm256_blend_epi32(four, centre, 0x03);
    }
    static void AddWide(BMM_Color_64* pixels, Wide gains) { AddFour(pixels, gains); }
    // The first or last n < 4 pixels, with 128- and 64-bit adds: a masked
    // store would make every later load of its 32 bytes wait until it is
    // written, and the next adds load some of them at once.
    static void AddFirst(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t n) {
        const __m128i low = _mm256_castsi256_si128(gains);
        if (n == 1) {
            x86::AddOne(pixels, low);
            return;
        }
        x86::AddTwo(pixels, low);
        if (n == 3) {
            x86::AddOne(pixels + 2, _mm256_extracti128_si256(gains, 1));
        }
    }
    static void AddLast(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t n) {
        const __m128i high = _mm256_extracti128_si256(gains, 1);
        if (n == 1) {
            x86::AddOne(pixels + 3, _mm_unpackhi_epi64(high, high));
            return;
        }
        x86::AddTwo(pixels + 2, high);
        if (n == 3) {
            const __m128i low = _mm256_castsi256_si128(gains);
            x86::AddOne(pixels + 1, _mm_unpackhi_epi64(low, low));
        }
    }

  private:
    // channel × w truncated, as four int32 lanes (red, green, blue, alpha).
    // channel × w for the weight in every lane of `weight`.
    __m128i Truncated(__m256d weight) const {
        const __m256d product = _mm256_mul_pd(channels_, weight);
        if constexpr (UNIT_WEIGHTS) {
            return _mm256_cvttpd_epi32(product);
        }
        // min(limit, product) keeps a NaN product: MINPD returns its second operand then.
        return _mm256_cvttpd_epi32(_mm256_min_pd(limit_, product));
    }
    static __m128i Pack(__m128i first, __m128i second) {
        if constexpr (UNIT_WEIGHTS) {
            return _mm_packus_epi32(first, second);
        }
        return x86::Low16Of8(first, second);
    }

    __m256d channels_;
    __m256d limit_;
    __m256d strength_;
    __m256d scale_;
};

// Weights of a row's falloffs, four at a time, up to three past `count`: the
// falloffs and the working room have room for them.
void WorkOutWeights(const double* falloffs, std::size_t count, float strength, double* out) {
    const __m256d s = _mm256_set1_pd(static_cast<double>(strength));
    const __m256d scale = _mm256_set1_pd(static_cast<double>(GLOW_STRENGTH_SCALE));
    for (std::size_t k = 0; k < count; k += 4) {
        const __m256d f = _mm256_loadu_pd(falloffs + k);
        const __m256d w = _mm256_mul_pd(_mm256_mul_pd(f, _mm256_mul_pd(f, s)), scale);
        _mm256_storeu_pd(out + k, _mm256_cvtps_pd(_mm256_cvtpd_ps(w)));
    }
}

// Rows of at least this many column distances get their weights worked out
// in a pass of their own.
constexpr std::ptrdiff_t LONG_ROW = 32;

template <bool UNIT_WEIGHTS> void Avx2DrawSplatRowsWith(const SplatRows& splat) {
    const Avx2Lanes<UNIT_WEIGHTS, false> fromFalloffs(splat.color, splat.strength);
    const Avx2Lanes<UNIT_WEIGHTS, true> fromWeights(splat.color, splat.strength);
    ForEachFootprintRow(splat, [&](const FootprintRow& row) {
        const std::ptrdiff_t last = row.lastRight > row.lastLeft ? row.lastRight : row.lastLeft;
        const std::ptrdiff_t count = last + 1;
        if (count < LONG_ROW) {
            x86::DrawFootprintRowWith(fromFalloffs, row);
            return;
        }
        WorkOutWeights(row.falloffs, static_cast<std::size_t>(count), splat.strength,
                       splat.weights);
        FootprintRow withWeights = row;
        withWeights.falloffs = splat.weights;
        x86::DrawFootprintRowWith(fromWeights, withWeights);
    });
}

void Avx2DrawSplatRows(const SplatRows& splat) {
    if (splat.unitWeights) {
        Avx2DrawSplatRowsWith<true>(splat);
    } else {
        Avx2DrawSplatRowsWith<false>(splat);
    }
}

} // namespace

GlowKernels Avx2Kernels() {
    return GlowKernels{Avx2DrawSplatRows, Avx2AddSaturating, x86::FindParticles16};
}

} // namespace glow
