/*
 * Renders a string to a one-bit mask from a built-in table of 5 x 7 glyphs drawn as strings of '#'
 * and '.'. RenderText first measures the text with AdvanceOf, then allocates the mask and walks a
 * pen across it, copying each glyph's inked columns as scale x scale blocks. Both passes trim
 * every glyph to its inked columns, so the measured width and the painted pen positions agree.
 */
#include "ui/bitmaps/pixel_font.h"

#include <array>
#include <stdexcept>
#include <string>

namespace bitmaps {
namespace {

constexpr int kGlyphRows = 7;
constexpr int kGlyphColumns = 5;
constexpr int kSpaceWidth = 3; // font pixels
constexpr int kLetterGap = 1;  // font pixels

struct Glyph {
    char character;
    std::array<std::string_view, kGlyphRows> rows; // '#' is ink
};

// Lower-case letters sit on the same baseline, two rows below the cap height.
constexpr std::array kGlyphs{
    Glyph{'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    Glyph{'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    Glyph{'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    Glyph{'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    Glyph{'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    Glyph{'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    Glyph{'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    Glyph{'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    Glyph{'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    Glyph{'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
};

const Glyph& FindGlyph(char character) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == character) {
            return glyph;
        }
    }
    // Digits and any letter missing from the table end up here; RenderText's measuring pass meets
    // them before anything is drawn. A space never does, because the callers handle it first.
    throw std::invalid_argument(std::string("the pixel font has no '") + character + "'");
}

// The glyph's ink columns, first and one past the last, so narrow letters
// such as 'l' take less room.
struct ColumnSpan {
    int first;
    int end;
};

ColumnSpan InkColumns(const Glyph& glyph) {
    // Starts inverted, with first at 5 and end at 0, so the first inked column sets both.
    ColumnSpan span{kGlyphColumns, 0};
    for (std::string_view row : glyph.rows) {
        for (int column = 0; column < kGlyphColumns; ++column) {
            if (row[static_cast<std::size_t>(column)] == '#') {
                span.first = column < span.first ? column : span.first;
                span.end = column + 1 > span.end ? column + 1 : span.end;
            }
        }
    }
    return span;
}

int AdvanceOf(char character) {
    if (character == ' ') {
        return kSpaceWidth;
    }
    const ColumnSpan span = InkColumns(FindGlyph(character));
    // For 'l' the ink lies in columns 1 to 3, which gives first 1, end 4 and an advance of 3 font
    // pixels; 'F' fills columns 0 to 4 and advances 5.
    return span.end - span.first;
}

} // namespace

TextMask RenderText(std::string_view text, int scale) {
    if (scale <= 0) {
        throw std::invalid_argument("the text scale must be positive");
    }
    int columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The gap follows every character but the last. Example: "Fl" is 5 + 1 + 3 = 9 font
        // pixels, 18 image pixels wide at scale 2.
        columns += AdvanceOf(text[i]) + (i + 1 < text.size() ? kLetterGap : 0);
    }

    TextMask mask;
    mask.width = columns * scale;
    mask.height = kGlyphRows * scale;
    mask.ink.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height),
                    0);

    int penColumn = 0;
    for (const char character : text) {
        if (character != ' ') {
            const Glyph& glyph = FindGlyph(character);
            const ColumnSpan span = InkColumns(glyph);
            for (int row = 0; row < kGlyphRows; ++row) {
                for (int column = span.first; column < span.end; ++column) {
                    if (glyph.rows[static_cast<std::size_t>(row)]
                                  [static_cast<std::size_t>(column)] != '#') {
                        continue;
                    }
                    // Subtracting span.first moves the trimmed glyph onto the pen, so the first
                    // ink column of 'l', column 1, lands on the pen's own column.
                    const int left = (penColumn + column - span.first) * scale;
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            const auto at = static_cast<std::size_t>(row * scale + dy) *
                                                static_cast<std::size_t>(mask.width) +
                                            static_cast<std::size_t>(left + dx);
                            mask.ink[at] = 1;
                        }
                    }
                }
            }
        }
        // The pen advances after every character, the last included, so the final gap lies past
        // the mask's width and is never written.
        penColumn += AdvanceOf(character) + kLetterGap;
    }
    return mask;
}

} // namespace bitmaps
