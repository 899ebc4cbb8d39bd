#pragma once

#include <cstdint>

// The host's pixel: four unsigned 16-bit channels, full scale 65535.
struct BMM_Color_64 {
    std::uint16_t r;
    std::uint16_t g;
    std::uint16_t b;
    std::uint16_t a;

    friend bool operator==(const BMM_Color_64&, const BMM_Color_64&) = default;
};

static_assert(sizeof(BMM_Color_64) == 8);
