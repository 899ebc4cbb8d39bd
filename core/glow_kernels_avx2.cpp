// Built with AVX2 enabled; called only where the processor has it.

#include "core/glow_kernels.h"
#include "core/glow_kernels_x86.h"

#include <immintrin.h>

namespace glow {

namespace {

// Increments of one weight as four int32 lanes (red, green, blue, alpha).
__m128i TruncatedProducts(__m256d color, __m256d limit, float weight) {
    const __m256d product = _mm256_mul_pd(color, _mm256_set1_pd(static_cast<double>(weight)));
    // min(limit, product) keeps a NaN product: MINPD returns its second operand then.
    return _mm256_cvttpd_epi32(_mm256_min_pd(limit, product));
}

void Avx2MirroredIncrements(const float* weights, std::size_t count, const BMM_Color_64& color,
                            BMM_Color_64* right, BMM_Color_64* left) {
    const __m256d channels = _mm256_set_pd(color.a, color.b, color.g, color.r);
    const __m256d limit = _mm256_set1_pd(x86::TRUNCATION_LIMIT);
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128i pair = x86::Low16Of8(TruncatedProducts(channels, limit, weights[k]),
                                           TruncatedProducts(channels, limit, weights[k + 1]));
        x86::StoreMirroredPair(pair, right, left, k);
    }
    if (k < count) {
        const __m128i one = TruncatedProducts(channels, limit, weights[k]);
        x86::StoreMirroredOne(x86::Low16Of8(one, one), right, left, k);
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

} // namespace

GlowKernels Avx2Kernels() {
    return GlowKernels{Avx2MirroredIncrements, Avx2AddSaturating};
}

} // namespace glow
