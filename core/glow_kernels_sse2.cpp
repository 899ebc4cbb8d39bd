#include "core/glow_kernels.h"
#include "core/glow_kernels_x86.h"

namespace glow {

namespace {

// Increments of one weight as four int32 lanes (red, green, blue, alpha).
__m128i TruncatedProducts(__m128d redGreen, __m128d blueAlpha, __m128d limit, float weight) {
    const __m128d w = _mm_set1_pd(static_cast<double>(weight));
    // min(limit, product) keeps a NaN product: MINPD returns its second operand then.
    const __m128i low = _mm_cvttpd_epi32(_mm_min_pd(limit, _mm_mul_pd(redGreen, w)));
    const __m128i high = _mm_cvttpd_epi32(_mm_min_pd(limit, _mm_mul_pd(blueAlpha, w)));
    return _mm_unpacklo_epi64(low, high);
}

void Sse2MirroredIncrements(const float* weights, std::size_t count, const BMM_Color_64& color,
                            BMM_Color_64* right, BMM_Color_64* left) {
    const __m128d redGreen = _mm_set_pd(color.g, color.r);
    const __m128d blueAlpha = _mm_set_pd(color.a, color.b);
    const __m128d limit = _mm_set1_pd(x86::TRUNCATION_LIMIT);
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128i pair =
            x86::Low16Of8(TruncatedProducts(redGreen, blueAlpha, limit, weights[k]),
                          TruncatedProducts(redGreen, blueAlpha, limit, weights[k + 1]));
        x86::StoreMirroredPair(pair, right, left, k);
    }
    if (k < count) {
        const __m128i one = TruncatedProducts(redGreen, blueAlpha, limit, weights[k]);
        x86::StoreMirroredOne(x86::Low16Of8(one, one), right, left, k);
    }
}

void Sse2AddSaturating(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                       std::size_t count) {
    x86::AddSaturatingTail(first, second, gains, count);
}

} // namespace

GlowKernels Sse2Kernels() {
    return GlowKernels{Sse2MirroredIncrements, Sse2AddSaturating};
}

} // namespace glow
