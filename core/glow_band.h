#pragma once

// The rows that the splats of one frame row can still reach, in memory: the
// rows above, already read from the frame and gaining glow, and the rows
// below, not read yet, gathering their glow from zero. Saturating adds of
// non-negative increments commute, so glow gathered ahead of a row and added
// when the row is read gives the frame row exactly what adding it pixel by
// pixel would have given.

#include "core/glow_kernels.h"
#include "sdk/bmm_color.h"

#include <cstddef>
#include <vector>

namespace glow {

class GlowBand {
  public:
    // A band for splats that reach `reach` − 1 rows above and below their own
    // on a frame of the given size: 2 × reach − 1 rows, at most the frame's.
    GlowBand(int width, int height, int reach);

    BandRows Rows() { return BandRows{rows_.data(), stride_, slots_}; }
    BMM_Color_64* Row(int y) { return rows_.data() + Slot(y) * stride_; }

    // Row y, gathered glow and all, may have been changed.
    void MarkChanged(int y) { changed_[Slot(y)] = 1; }
    bool Changed(int y) const { return changed_[Slot(y)] != 0; }

    // Row y is no longer reached by any splat: its slot is cleared for the
    // row that takes its place.
    void Release(int y);

    std::size_t Slot(int y) const { return static_cast<std::size_t>(y) % slots_; }

  private:
    int width_;
    std::size_t stride_; // pixels from one slot to the next: the width, at least 1,
                         // so that even a row of a frame 0 pixels wide has an address
    std::size_t slots_;
    std::vector<BMM_Color_64> rows_;
    std::vector<unsigned char> changed_;
};

} // namespace glow
