/*
 * Keeps the band as a ring of row slots. Reach 3 gives 5 slots, capped by the frame height and
 * never fewer than 1. Release zeroes a slot and its flag.
 */
#include "glow_band.h"

#include <algorithm>

namespace glow {

GlowBand::GlowBand(int width, int height, int reach)
    : width_(width), stride_(static_cast<std::size_t>(std::max(width, 1))),
      slots_(static_cast<std::size_t>(std::max(1, std::min(2 * reach - 1, height)))),
      rows_(slots_ * stride_, BMM_Color_64{}), changed_(slots_, 0) {}

void GlowBand::Release(int y) {
    BMM_Color_64* row = Row(y);
    std::fill(row, row + width_, BMM_Color_64{});
    changed_[Slot(y)] = 0;
}

} // namespace glow
