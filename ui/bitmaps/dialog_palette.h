#pragma once

// The 16 colours shared by the curve button, the curve-type pictures and their
// masks. Button-face grey is the colour an image list makes transparent.

#include "ui/bitmaps/indexed_image.h"

#include <cstdint>
#include <vector>

namespace bitmaps::dialog_colour {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 1;
constexpr std::uint8_t kFace = 2;   // button face; transparent in the masks
constexpr std::uint8_t kShadow = 3; // bevel shadow and greyed glyphs
constexpr std::uint8_t kInk = 4;    // curves
constexpr std::uint8_t kPaper = 5;  // inside the curve-type frames
constexpr std::uint8_t kFrame = 6;
constexpr std::uint8_t kGrid = 7;
constexpr std::uint8_t kSoftInk = 8; // curve edges: a light tint of the ink

// 16 entries; those past kSoftInk are unused and black.
std::vector<Rgb> Palette();

} // namespace bitmaps::dialog_colour
