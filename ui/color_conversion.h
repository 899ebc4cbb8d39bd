#pragma once

#include "sdk/bmm_color.h"

#include <cstdint>

// Between the settings' 16-bit colours and a swatch's 8-bit Windows colour
// (red in the low byte, then green, then blue).

// Each of red, green and blue shows its high byte; alpha is not shown.
std::uint32_t SwatchColorOf(const BMM_Color_64& color);

// Each 8-bit channel c comes back as c × 256 + 255; alpha keeps its value.
void TakeSwatchColor(std::uint32_t swatch, BMM_Color_64& color);
