#include "core/glow_arithmetic.h"
#include "core/glow_kernels.h"
#include "core/glow_kernels_x86.h"

namespace glow {

namespace {

void Sse2Weights(const double* falloffs, std::size_t count, float strength, double* out) {
    const __m128d s = _mm_set1_pd(static_cast<double>(strength));
    const __m128d scale = _mm_set1_pd(static_cast<double>(GLOW_STRENGTH_SCALE));
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d f = _mm_loadu_pd(falloffs + k);
        const __m128d w = _mm_mul_pd(_mm_mul_pd(f, _mm_mul_pd(f, s)), scale);
        _mm_storeu_pd(out + k, _mm_cvtps_pd(_mm_cvtpd_ps(w)));
    }
    if (k < count) {
        x86::WeightOfOne(falloffs + k, s, scale, out + k);
    }
}

void Sse2AddSaturating(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                       std::size_t count) {
    x86::AddSaturatingTail(first, second, gains, count);
}

// Increments two at a time, for any weight.
class Sse2Lanes {
  public:
    static constexpr std::ptrdiff_t WIDTH = 2;
    using Wide = __m128i;

    explicit Sse2Lanes(const BMM_Color_64& color)
        : redGreen_(_mm_set_pd(color.g, color.r)), blueAlpha_(_mm_set_pd(color.a, color.b)),
          limit_(_mm_set1_pd(x86::TRUNCATION_LIMIT)) {}

    Wide Increments(const double* weights) const {
        return x86::Low16Of8(Truncated(weights), Truncated(weights + 1));
    }
    static Wide Reversed(Wide pair) { return _mm_shuffle_epi32(pair, 0x4E); }
    static Wide AddedToItself(Wide pair) { return _mm_adds_epu16(pair, pair); }
    static void AddWide(BMM_Color_64* pixels, Wide gains) { x86::AddTwo(pixels, gains); }
    // n is 1 here: the first pixel, or the last.
    static void AddFirst(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t) {
        x86::AddOne(pixels, gains);
    }
    static void AddLast(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t) {
        x86::AddOne(pixels + 1, _mm_unpackhi_epi64(gains, gains));
    }

  private:
    // channel × w truncated, as four int32 lanes (red, green, blue, alpha).
    __m128i Truncated(const double* weight) const {
        const __m128d w = _mm_load1_pd(weight);
        // min(limit, product) keeps a NaN product: MINPD returns its second operand then.
        const __m128i low = _mm_cvttpd_epi32(_mm_min_pd(limit_, _mm_mul_pd(redGreen_, w)));
        const __m128i high = _mm_cvttpd_epi32(_mm_min_pd(limit_, _mm_mul_pd(blueAlpha_, w)));
        return _mm_unpacklo_epi64(low, high);
    }

    __m128d redGreen_;
    __m128d blueAlpha_;
    __m128d limit_;
};

void Sse2DrawSplatRows(const SplatRows& splat) {
    const Sse2Lanes lanes(splat.color);
    ForEachFootprintRow(splat, [&](const FootprintRow& row) {
        // One weight more than the row needs, so that the last pair is whole.
        Sse2Weights(row.falloffs, WeightCount(row) + 1, splat.strength, splat.weights);
        x86::DrawFootprintRowWith(lanes, row, splat.weights);
    });
}

} // namespace

GlowKernels Sse2Kernels() {
    return GlowKernels{Sse2DrawSplatRows, Sse2Weights, Sse2AddSaturating};
}

} // namespace glow
