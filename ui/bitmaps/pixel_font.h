#pragma once

// A small 5 x 7 pixel font, enough for the product name, so the banner needs
// no system font and looks the same wherever it is built.

#include <cstdint>
#include <string_view>
#include <vector>

namespace bitmaps {

// Which pixels of a laid-out line of text are ink.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink; // row by row, top row first; 1 is ink

    bool At(int x, int y) const {
        return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] != 0;
    }
};

// Lays out `text` with each font pixel a `scale` x `scale` block. Letters
// keep their own widths and are one font pixel apart. Throws
// std::invalid_argument for a character the font lacks.
TextMask RenderText(std::string_view text, int scale);

} // namespace bitmaps
