#pragma once

// The two inner loops of the band render, in vector form: increments of a
// run of weights for one glow colour, and saturating adds of a run of
// increments onto one or two rows of pixels. Each kernel set gives exactly
// what the scalar rules of glow_arithmetic.h give (IncrementOf,
// AddSaturating), for every weight, NaN and infinities included.

#include "sdk/bmm_color.h"

#include <cstddef>
#include <cstdint>

namespace glow {

// The vector unit that a render's kernels use. Best is AVX2 where the
// processor and the system offer it, else SSE2 (every x86-64 has it), else
// the scalar rules themselves.
enum class VectorUnit { Best, Scalar, Sse2, Avx2 };

// The band of rows as the kernels see it: frame row v lies in slot v % slots,
// each slot `width` pixels.
struct BandRows {
    BMM_Color_64* pixels;
    std::size_t width;
    std::size_t slots;
};

// Footprint rows of one splat (each its row above and its row below), to be
// drawn within columns 0..lastColumn.
struct SplatRows {
    std::int64_t x;
    std::int64_t y;
    std::int64_t ySlot; // the band slot of row y
    std::int64_t radius;
    std::int64_t firstDy;
    std::int64_t lastDy;     // rows beyond the frame must not be asked for
    std::int64_t dyStep;     // rows firstDy, firstDy + dyStep, … up to lastDy
    std::int64_t lastColumn; // the frame width − 1; x lies in 0..lastColumn
    std::int64_t height;
    // The falloffs of row dy start at falloffs + rowStarts[dy]; without
    // rowStarts, every row asked for starts at falloffs. Three entries past
    // the last one are readable.
    const double* falloffs;
    const std::size_t* rowStarts;
    float strength;
    bool unitWeights; // the strength keeps every weight in 0..1
    BMM_Color_64 color;
    double* weights; // working room: the frame width plus three
    BandRows band;
};

// One footprint row within SplatRows: column distance i is drawn right of the
// particle for i in 1..lastRight and left of it for i in 1..lastLeft, and
// distance 0, the particle's own column, in every row.
struct FootprintRow {
    const double* falloffs;   // falloffs[i] belongs to column distance i
    std::ptrdiff_t lastRight; // the frame's right edge may cut the row short
    std::ptrdiff_t lastLeft;  // and its left edge
    bool sideRow;             // dy > 0: the particle's column gains its increment twice
    BMM_Color_64* first;      // a band row, at the particle's column
    BMM_Color_64* second;     // the other band row at the particle's column, or null
};

struct GlowKernels {
    // Draws footprint rows of one splat: weights, increments and saturating
    // adds, each increment computed once for its left and right pixel in
    // both rows.
    void (*drawSplatRows)(const SplatRows& splat);
    // first[k] and, unless it is null, second[k] gain gains[k], channel by
    // channel, saturating at 65535.
    void (*addSaturating)(BMM_Color_64* first, BMM_Color_64* second, const BMM_Color_64* gains,
                          std::size_t count);
    // Writes to `columns`, in order, every x < count whose life byte is not 0
    // and whose material-effects byte equals `channel`; returns how many.
    std::size_t (*findParticles)(const unsigned char* life, const std::uint8_t* effects,
                                 std::size_t count, std::uint8_t channel, std::int32_t* columns);
};

// Whether this processor and build can run `unit`'s kernels.
bool VectorUnitAvailable(VectorUnit unit);
// The kernels of `unit`; Best, or a unit that is not available, picks the
// best available one.
GlowKernels KernelsFor(VectorUnit unit);

// The kernel sets themselves, for KernelsFor.
GlowKernels ScalarKernels();
// The scalar particle search, for the vector units' leftovers.
std::size_t FindParticlesScalar(const unsigned char* life, const std::uint8_t* effects,
                                std::size_t count, std::uint8_t channel, std::int32_t* columns);
#if defined(__x86_64__)
GlowKernels Sse2Kernels();
GlowKernels Avx2Kernels();
#endif

} // namespace glow
