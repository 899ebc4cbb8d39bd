#include "glow_kernels.h"

#include "core/glow_arithmetic.h"

namespace glow {

namespace {

void ScalarMirroredIncrements(const float* weights, std::size_t count, const BMM_Color_64& color,
                              BMM_Color_64* right, BMM_Color_64* left) {
    for (std::size_t k = 0; k < count; ++k) {
        const BMM_Color_64 increment = IncrementOf(color, weights[k]);
        right[k] = increment;
        *(left - k) = increment;
    }
}

void ScalarAddSaturating(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                         std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        AddSaturating(first[k], gains[k]);
    }
    for (std::size_t k = 0; second != nullptr && k < count; ++k) {
        AddSaturating(second[k], gains[k]);
    }
}

} // namespace

GlowKernels ScalarKernels() {
    return GlowKernels{ScalarMirroredIncrements, ScalarAddSaturating};
}

bool VectorUnitAvailable(VectorUnit unit) {
    switch (unit) {
    case VectorUnit::Best:
    case VectorUnit::Scalar:
        return true;
#if defined(__x86_64__)
    case VectorUnit::Sse2:
        return true;
    case VectorUnit::Avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
    case VectorUnit::Sse2:
    case VectorUnit::Avx2:
        return false;
#endif
    }
    return false;
}

GlowKernels KernelsFor(VectorUnit unit) {
    if (unit != VectorUnit::Best && !VectorUnitAvailable(unit)) {
        unit = VectorUnit::Best;
    }
    switch (unit) {
    case VectorUnit::Scalar:
        return ScalarKernels();
#if defined(__x86_64__)
    case VectorUnit::Sse2:
        return Sse2Kernels();
    case VectorUnit::Avx2:
        return Avx2Kernels();
    case VectorUnit::Best:
        return VectorUnitAvailable(VectorUnit::Avx2) ? Avx2Kernels() : Sse2Kernels();
#else
    case VectorUnit::Sse2:
    case VectorUnit::Avx2:
    case VectorUnit::Best:
        return ScalarKernels();
#endif
    }
    return ScalarKernels();
}

} // namespace glow
