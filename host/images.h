#pragma once

#include "sdk/bmm_color.h"

#include <cstdint>
#include <vector>

// A frame as 16-bit RGBA pixels, row-major.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<BMM_Color_64> pixels;
};

// One byte per pixel, row-major: life bytes or material-effects bytes.
struct ByteImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};
