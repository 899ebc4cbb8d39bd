#include "core/glow_kernels.h"
#include "core/glow_kernels_x86.h"

namespace glow {

namespace {

void Sse2Increments(const float* weights, std::size_t count, const BMM_Color_64& color,
                    BMM_Color_64* out) {
    const __m128d redGreen = _mm_set_pd(color.g, color.r);
    const __m128d blueAlpha = _mm_set_pd(color.a, color.b);
    const __m128d limit = _mm_set1_pd(x86::TRUNCATION_LIMIT);
    for (std::size_t k = 0; k < count; ++k) {
        const __m128d w = _mm_set1_pd(static_cast<double>(weights[k]));
        // min(limit, product) keeps a NaN product: MINPD returns its second operand then.
        const __m128i low = _mm_cvttpd_epi32(_mm_min_pd(limit, _mm_mul_pd(redGreen, w)));
        const __m128i high = _mm_cvttpd_epi32(_mm_min_pd(limit, _mm_mul_pd(blueAlpha, w)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k),
                         x86::Low16Of4(_mm_unpacklo_epi64(low, high)));
    }
}

void Sse2AddSaturating(BMM_Color_64* pixels, const BMM_Color_64* gains, std::size_t count) {
    x86::AddSaturatingTail(pixels, gains, count);
}

} // namespace

GlowKernels Sse2Kernels() {
    return GlowKernels{Sse2Increments, Sse2AddSaturating};
}

} // namespace glow
