#include "core/glow_arithmetic.h"
#include "core/glow_kernels.h"
#include "core/glow_kernels_x86.h"

namespace glow {

namespace {

void Sse2AddSaturating(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                       std::size_t count) {
    x86::AddSaturatingTail(first, second, gains, count);
}

// Increments two at a time, for any weight.
class Sse2Lanes {
  public:
    static constexpr std::ptrdiff_t WIDTH = 2;
    using Wide = __m128i;

    Sse2Lanes(const BMM_Color_64& color, float strength)
        : redGreen_(_mm_set_pd(color.g, color.r)), blueAlpha_(_mm_set_pd(color.a, color.b)),
          limit_(_mm_set1_pd(x86::TRUNCATION_LIMIT)),
          strength_(_mm_set1_pd(static_cast<double>(strength))),
          scale_(_mm_set1_pd(static_cast<double>(GLOW_STRENGTH_SCALE))) {}

    Wide Increments(const double* falloffs) const {
        const __m128d weights = x86::WeightsOfTwo(_mm_loadu_pd(falloffs), strength_, scale_);
        return x86::Low16Of8(Truncated(weights), Truncated(_mm_unpackhi_pd(weights, weights)));
    }
    static Wide Reversed(Wide pair) { return _mm_shuffle_epi32(pair, 0x4E); }
    static Wide ReversedAfterFirst(Wide pair) { return _mm_unpackhi_epi64(pair, pair); }
    // The first pixel: its increment twice (two saturating adds, as the left
    // and right pixel of offset 0 get it), or nothing for the centre row.
    static Wide WithCentre(Wide pair, bool twice) {
        const __m128i centre = twice ? _mm_adds_epu16(pair, pair) : _mm_setzero_si128();
        return _mm_unpacklo_epi64(centre, _mm_unpackhi_epi64(pair, pair));
    }
    static void AddWide(BMM_Color_64* pixels, Wide gains) { x86::AddTwo(pixels, gains); }
    // n is 1 here: the first pixel, or the last.
    static void AddFirst(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t) {
        x86::AddOne(pixels, gains);
    }
    static void AddLast(BMM_Color_64* pixels, Wide gains, std::ptrdiff_t) {
        x86::AddOne(pixels + 1, _mm_unpackhi_epi64(gains, gains));
    }

  private:
    // channel × w truncated, as four int32 lanes (red, green, blue, alpha),
    // for the weight in the low lane of `weight`.
    __m128i Truncated(__m128d weight) const {
        const __m128d w = _mm_unpacklo_pd(weight, weight);
        // min(limit, product) keeps a NaN product: MINPD returns its second operand then.
        const __m128i low = _mm_cvttpd_epi32(_mm_min_pd(limit_, _mm_mul_pd(redGreen_, w)));
        const __m128i high = _mm_cvttpd_epi32(_mm_min_pd(limit_, _mm_mul_pd(blueAlpha_, w)));
        return _mm_unpacklo_epi64(low, high);
    }

    __m128d redGreen_;
    __m128d blueAlpha_;
    __m128d limit_;
    __m128d strength_;
    __m128d scale_;
};

void Sse2DrawSplatRows(const SplatRows& splat) {
    const Sse2Lanes lanes(splat.color, splat.strength);
    ForEachFootprintRow(splat,
                        [&](const FootprintRow& row) { x86::DrawFootprintRowWith(lanes, row); });
}

} // namespace

GlowKernels Sse2Kernels() {
    return GlowKernels{Sse2DrawSplatRows, Sse2AddSaturating, x86::FindParticles16};
}

} // namespace glow
