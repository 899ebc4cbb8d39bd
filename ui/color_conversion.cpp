/*
 * Narrowing keeps each channel's high byte and widening gives c × 256 + 255, so a round trip
 * returns the 8-bit value unchanged: 0x12 becomes 0x12FF, then 0x12 again.
 */
#include "ui/color_conversion.h"

std::uint32_t SwatchColorOf(const BMM_Color_64& color) {
    return std::uint32_t{static_cast<std::uint8_t>(color.r >> 8)} |
           std::uint32_t{static_cast<std::uint8_t>(color.g >> 8)} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(color.b >> 8)} << 16;
}

void TakeSwatchColor(std::uint32_t swatch, BMM_Color_64& color) {
    const auto widen = [](std::uint32_t channel) {
        return static_cast<std::uint16_t>((channel & 0xFFu) * 256u + 255u);
    };
    color.r = widen(swatch);
    color.g = widen(swatch >> 8);
    color.b = widen(swatch >> 16);
}
