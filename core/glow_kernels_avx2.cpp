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

void Avx2Weights(const double* falloffs, std::size_t count, float strength, double* out) {
    const __m256d s = _mm256_set1_pd(static_cast<double>(strength));
    const __m256d scale = _mm256_set1_pd(static_cast<double>(GLOW_STRENGTH_SCALE));
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d f = _mm256_loadu_pd(falloffs + k);
        const __m256d w = _mm256_mul_pd(_mm256_mul_pd(f, _mm256_mul_pd(f, s)), scale);
        _mm256_storeu_pd(out + k, _mm256_cvtps_pd(_mm256_cvtpd_ps(w)));
    }
    const __m128d s1 = _mm256_castpd256_pd128(s);
    const __m128d scale1 = _mm256_castpd256_pd128(scale);
    for (; k < count; ++k) {
        x86::WeightOfOne(falloffs + k, s1, scale1, out + k);
    }
}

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

// Lane masks: the first n lanes of four start at FIRST_LANES + 4 − n, the
// last n at LAST_LANES + n.
const long long FIRST_LANES[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
const long long LAST_LANES[8] = {0, 0, 0, 0, -1, -1, -1, -1};

// Adds to the pixels that `mask` selects and leaves the others alone, not
// even reading them: they may belong to another thread's columns.
void AddMasked(BMM_Color_64* pixels, __m256i gains, __m256i mask) {
    long long* at = reinterpret_cast<long long*>(pixels);
    _mm256_maskstore_epi64(at, mask, _mm256_adds_epu16(_mm256_maskload_epi64(at, mask), gains));
}

// Increments four at a time. With UNIT_WEIGHTS every weight lies in 0..1, so
// every product lies in 0..65535: it converts without the clamp, and packing
// with unsigned saturation keeps exactly its 16 bits.
template <bool UNIT_WEIGHTS> class Avx2Lanes {
  public:
    static constexpr std::ptrdiff_t WIDTH = 4;
    using Wide = __m256i;

    explicit Avx2Lanes(const BMM_Color_64& color)
        : channels_(_mm256_set_pd(color.a, color.b, color.g, color.r)),
          limit_(_mm256_set1_pd(x86::TRUNCATION_LIMIT)) {}

    Wide Increments(const double* weights) const {
        return _mm256_set_m128i(Pack(Truncated(weights + 2), Truncated(weights + 3)),
                                Pack(Truncated(weights), Truncated(weights + 1)));
    }
    static Wide Reversed(Wide four) { return _mm256_permute4x64_epi64(four, 0x1B); }
    static Wide AddedToItself(Wide four) { return _mm256_adds_epu16(four, four); }
    static void AddWide(BMM_Color_64* pixels, Wide gains) { AddFour(pixels, gains); }
    static void AddFirst(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t n) {
        AddMasked(pixels, gains,
                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(FIRST_LANES + 4 - n)));
    }
    static void AddLast(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t n) {
        AddMasked(pixels, gains,
                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(LAST_LANES + n)));
    }

  private:
    // channel × w truncated, as four int32 lanes (red, green, blue, alpha).
    __m128i Truncated(const double* weight) const {
        const __m256d product = _mm256_mul_pd(channels_, _mm256_broadcast_sd(weight));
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
};

// Weights four at a time, up to three past `count`: the falloffs and the
// working room have room for them.
void Avx2WholeWeights(const double* falloffs, std::size_t count, float strength, double* out) {
    const __m256d s = _mm256_set1_pd(static_cast<double>(strength));
    const __m256d scale = _mm256_set1_pd(static_cast<double>(GLOW_STRENGTH_SCALE));
    for (std::size_t k = 0; k < count; k += 4) {
        const __m256d f = _mm256_loadu_pd(falloffs + k);
        const __m256d w = _mm256_mul_pd(_mm256_mul_pd(f, _mm256_mul_pd(f, s)), scale);
        _mm256_storeu_pd(out + k, _mm256_cvtps_pd(_mm256_cvtpd_ps(w)));
    }
}

template <bool UNIT_WEIGHTS> void Avx2DrawSplatRowsWith(const SplatRows& splat) {
    const Avx2Lanes<UNIT_WEIGHTS> lanes(splat.color);
    ForEachFootprintRow(splat, [&](const FootprintRow& row) {
        Avx2WholeWeights(row.falloffs, WeightCount(row), splat.strength, splat.weights);
        x86::DrawFootprintRowWith(lanes, row, splat.weights);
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
    return GlowKernels{Avx2DrawSplatRows, Avx2Weights, Avx2AddSaturating};
}

} // namespace glow
