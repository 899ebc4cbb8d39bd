/*
 * Builds a DLGTEMPLATE in memory as 16-bit words: the constructor writes the header, caption and
 * font, and each Add appends an item and bumps the header's item count. Get points into the
 * vector, so an Add after Get may move the data it points to.
 */
#include "tests/sdk/dialog_template.h"

namespace controls_test {

DialogTemplate::DialogTemplate(DWORD style, short x, short y, short width, short height,
                               const std::string& caption) {
    Dword(style | DS_SETFONT);
    Dword(0); // extended style
    Word(0);  // number of items, counted by Add
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Word(0); // no menu
    Word(0); // the standard dialog class
    Text(caption);
    Word(8);
    Text("MS Shell Dlg");
}

void DialogTemplate::Add(const std::string& className, const std::string& text, DWORD style,
                         short x, short y, short width, short height, WORD id) {
    // Each item must start on a DWORD boundary, but the caption and earlier items can end on an
    // odd word count.
    AlignToDword();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Word(id);
    Text(className);
    Text(text);
    Word(0); // no creation data
    // Word 4 is the item count, after the style and extended style in words 0 to 3.
    ++words_[4];
}

void DialogTemplate::Dword(DWORD value) {
    Word(static_cast<WORD>(value & 0xFFFFu));
    Word(static_cast<WORD>(value >> 16));
}

void DialogTemplate::Text(const std::string& text) {
    for (const char letter : text) {
        // Each byte becomes one UTF-16 unit, so bytes above 127 become Latin-1 characters.
        Word(static_cast<WORD>(static_cast<unsigned char>(letter)));
    }
    Word(0);
}

void DialogTemplate::AlignToDword() {
    if (words_.size() % 2 != 0) {
        Word(0);
    }
}

} // namespace controls_test
