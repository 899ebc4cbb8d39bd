// Built with AVX2 enabled; called only where the processor has it.

#include "core/glow_kernels.h"
#include "core/glow_kernels_x86.h"

#include <immintrin.h>

namespace glow {

namespace {

__m128i IncrementOfWeight(__m256d color, __m256d limit, float weight) {
    const __m256d product = _mm256_mul_pd(color, _mm256_set1_pd(static_cast<double>(weight)));
    // min(limit, product) keeps a NaN product: MINPD returns its second operand then.
    return x86::Low16Of4(_mm256_cvttpd_epi32(_mm256_min_pd(limit, product)));
}

void Avx2Increments(const float* weights, std::size_t count, const BMM_Color_64& color,
                    BMM_Color_64* out) {
    const __m256d channels = _mm256_set_pd(color.a, color.b, color.g, color.r);
    const __m256d limit = _mm256_set1_pd(x86::TRUNCATION_LIMIT);
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128i first = IncrementOfWeight(channels, limit, weights[k]);
        const __m128i second = IncrementOfWeight(channels, limit, weights[k + 1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi64(first, second));
    }
    if (k < count) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k),
                         IncrementOfWeight(channels, limit, weights[k]));
    }
}

void Avx2AddSaturating(BMM_Color_64* pixels, const BMM_Color_64* gains, std::size_t count) {
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        __m256i* at = reinterpret_cast<__m256i*>(pixels + k);
        const __m256i sum =
            _mm256_adds_epu16(_mm256_loadu_si256(at),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gains + k)));
        _mm256_storeu_si256(at, sum);
    }
    x86::AddSaturatingTail(pixels + k, gains + k, count - k);
}

} // namespace

GlowKernels Avx2Kernels() {
    return GlowKernels{Avx2Increments, Avx2AddSaturating};
}

} // namespace glow
