// The dialog templates of the resource script, read back from the module and
// compared control by control with the layout the dialogs are built for.

#include "ui/resource_ids.h"

#include "sdk/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ControlTemplate {
    long id;
    std::string windowClass; // predefined classes by name: Button, Edit, Static
    std::string text;        // "#104" for a resource ordinal
    int x, y, w, h;
    DWORD style;
    DWORD exStyle;
};

// The header of a template. pointSize and font stay zero and empty unless the style carries
// DS_SETFONT.
struct DialogTemplate {
    DWORD style;
    int x, y, w, h;
    std::string caption;
    int pointSize;
    std::string font;
    std::vector<ControlTemplate> controls;
};

// Reads the words of a template in order.
class TemplateReader {
  public:
    // Every read advances a single byte offset from the start of the resource.
    explicit TemplateReader(const std::uint8_t* data) : data_(data) {}

    std::uint16_t Word() {
        std::uint16_t value;
        // memcpy avoids an unaligned load. The value comes in the host's byte order, which matches
        // the resource on Windows.
        std::memcpy(&value, data_ + at_, 2);
        at_ += 2;
        return value;
    }
    std::uint32_t Dword() {
        std::uint32_t value;
        std::memcpy(&value, data_ + at_, 4);
        at_ += 4;
        return value;
    }
    std::uint8_t Byte() { return data_[at_++]; }
    // Coordinates are signed 16-bit values, so 0xFFF6 reads as -10.
    int Short() { return static_cast<std::int16_t>(Word()); }
    // Rounds the offset up to a multiple of four: 6 becomes 8, and 8 stays 8.
    void AlignDword() { at_ = (at_ + 3) & ~std::size_t{3}; }
    void Skip(std::size_t bytes) { at_ += bytes; }

    std::string Text() {
        std::string text;
        // Each UTF-16 unit up to the terminating zero is narrowed to its low byte, which keeps
        // ASCII captions and names intact.
        for (std::uint16_t c = Word(); c != 0; c = Word()) {
            text += static_cast<char>(c);
        }
        return text;
    }
    // A text or an ordinal (0xFFFF then a number).
    std::string TextOrOrdinal() {
        std::uint16_t first;
        // Peeks at the next word without advancing, so Text can still read it as the first
        // character.
        std::memcpy(&first, data_ + at_, 2);
        if (first == 0xFFFF) {
            Word();
            std::string ordinal(1, '#');
            // For example, the units 0xFFFF and 0x0080 give "#128".
            ordinal += std::to_string(Word());
            return ordinal;
        }
        return Text();
    }

  private:
    const std::uint8_t* data_;
    std::size_t at_ = 0;
};

// Maps the ordinals of the predefined classes to names, so ordinal and spelled-out class entries
// compare alike.
std::string ClassName(const std::string& raw) {
    if (raw == "#128")
        return "Button";
    if (raw == "#129")
        return "Edit";
    if (raw == "#130")
        return "Static";
    return raw;
}

DialogTemplate LoadTemplate(int id) {
    // Resource type 5 is RT_DIALOG; the null module means the running executable itself.
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
    EXPECT_NE(resource, nullptr) << "dialog " << id;
    const auto* data =
        static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    TemplateReader reader(data);
    DialogTemplate dialog{};
    // An extended template starts with version 1 and signature 0xFFFF. If the first word is not 1,
    // the second is never read, and in either non-extended case the template is re-read from the
    // start as a classic one.
    const bool extended = reader.Word() == 1 && reader.Word() == 0xFFFF;
    if (extended) {
        // The extended header holds help id, extended style, then style; the classic header holds
        // style first and the discarded extended style second.
        reader.Dword(); // help id
        reader.Dword(); // extended style
        dialog.style = reader.Dword();
    } else {
        reader = TemplateReader(data);
        dialog.style = reader.Dword();
        reader.Dword();
    }
    // The control count is one word in both forms.
    const int count = reader.Word();
    dialog.x = reader.Short();
    dialog.y = reader.Short();
    dialog.w = reader.Short();
    dialog.h = reader.Short();
    reader.TextOrOrdinal(); // menu
    reader.TextOrOrdinal(); // class
    dialog.caption = reader.Text();
    // Font data is present only with DS_SETFONT; the extended form adds weight, italic and
    // character set between the size and the face name.
    if ((dialog.style & DS_SETFONT) != 0) {
        dialog.pointSize = reader.Word();
        if (extended) {
            reader.Word(); // weight
            reader.Byte(); // italic
            reader.Byte(); // character set
        }
        dialog.font = reader.Text();
    }
    for (int i = 0; i < count; ++i) {
        // Every control entry begins on a four-byte boundary of the resource.
        reader.AlignDword();
        ControlTemplate control{};
        if (extended) {
            reader.Dword(); // help id
            control.exStyle = reader.Dword();
            control.style = reader.Dword();
        } else {
            control.style = reader.Dword();
            control.exStyle = reader.Dword();
        }
        control.x = reader.Short();
        control.y = reader.Short();
        control.w = reader.Short();
        control.h = reader.Short();
        // The id is 32 bits in extended and 16 bits in classic templates. Both are read as signed,
        // so an id stored as 0xFFFF becomes -1.
        control.id = extended ? static_cast<std::int32_t>(reader.Dword())
                              : static_cast<std::int16_t>(reader.Word());
        control.windowClass = ClassName(reader.TextOrOrdinal());
        control.text = reader.TextOrOrdinal();
        // Skips the creation data, whose byte count is the word just read; a count of zero skips
        // nothing.
        reader.Skip(reader.Word());
        dialog.controls.push_back(control);
    }
    return dialog;
}

// Kinds of control, as style bits that must be set; and the general bits
// (visible, enabled, tab stop, group) that must be exactly as listed.
constexpr DWORD VIS = WS_VISIBLE;
constexpr DWORD TAB = WS_TABSTOP;
constexpr DWORD GRP = WS_GROUP;
constexpr DWORD OFF = WS_DISABLED;
// The mask of the general bits. Styles are compared under it, so a general bit not listed in
// Expected must be clear.
constexpr DWORD GENERAL = WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_DISABLED;

struct Expected {
    long id;
    const char* windowClass;
    const char* text;
    int x, y, w, h;
    DWORD kind;    // low style bits of the control's kind
    DWORD general; // VIS, TAB, GRP, OFF
    DWORD exStyle;
};

void ExpectControls(const DialogTemplate& dialog, const std::vector<Expected>& expected) {
    // ASSERT stops the comparison when the counts differ, so the loop never indexes past either
    // list.
    ASSERT_EQ(dialog.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ControlTemplate& actual = dialog.controls[i];
        const Expected& want = expected[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(want.id) + ")");
        EXPECT_EQ(actual.id, want.id);
        // The resource compiler stores class names in capitals; Windows
        // matches them without regard to case.
        EXPECT_EQ(_stricmp(actual.windowClass.c_str(), want.windowClass), 0)
            << actual.windowClass << " for " << want.windowClass;
        EXPECT_EQ(actual.text, want.text);
        EXPECT_EQ(actual.x, want.x);
        EXPECT_EQ(actual.y, want.y);
        EXPECT_EQ(actual.w, want.w);
        EXPECT_EQ(actual.h, want.h);
        // The low 16 bits hold class-specific styles such as BS_GROUPBOX or SS_BITMAP; the custom
        // controls are expected to carry none.
        EXPECT_EQ(actual.style & 0xFFFF, want.kind);
        EXPECT_EQ(actual.style & GENERAL, want.general);
        // Every control must also be a child window.
        EXPECT_NE(actual.style & WS_CHILD, 0u);
        EXPECT_EQ(actual.exStyle, want.exStyle);
    }
}

// These are the frame bits all three dialogs share: a popup with a caption, a system menu and a
// modal frame.
constexpr DWORD FRAME = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

TEST(DialogTemplates, SetupDialog) {
    const DialogTemplate dialog = LoadTemplate(IDD_SETUP);
    // WS_VISIBLE is in the mask too, so the setup template must not be visible by itself, while
    // the curve editor and about box below must be.
    EXPECT_EQ(dialog.style & (FRAME | WS_VISIBLE), FRAME);
    EXPECT_EQ(dialog.w, 290);
    EXPECT_EQ(dialog.h, 151);
    EXPECT_EQ(dialog.caption, "FlareVane Glow");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.font, "MS Sans Serif");
    const DWORD edge = WS_EX_STATICEDGE;
    ExpectControls(
        dialog,
        {
            {1, "Button", "OK", 177, 126, 50, 14, BS_DEFPUSHBUTTON, VIS | TAB, edge},
            {2, "Button", "Cancel", 233, 127, 50, 14, BS_PUSHBUTTON, VIS | TAB, edge},
            {-1, "Static", "Size:", 15, 70, 30, 8, SS_LEFT, VIS | GRP, 0},
            {1028, "CustEdit", "", 50, 68, 25, 10, 0, VIS | TAB, 0},
            {1048, "SpinnerControl", "", 76, 68, 8, 10, 0, VIS | TAB, 0},
            {1029, "ColorSwatch", "", 50, 99, 34, 10, 0, VIS | TAB, 0},
            {-1, "Button", "Glow Animation", 6, 43, 161, 79, BS_GROUPBOX, VIS, 0},
            {1030, "CustEdit", "", 120, 68, 25, 10, 0, VIS | TAB, 0},
            {1049, "SpinnerControl", "", 146, 68, 7, 10, 0, VIS | TAB, 0},
            {-1, "Static", "Birth", 49, 54, 35, 10, SS_LEFT, VIS | GRP, 0},
            {-1, "Static", "Death", 119, 54, 35, 10, SS_LEFT, VIS | GRP, 0},
            {1014, "Static", "Color:", 15, 102, 30, 8, SS_LEFT, VIS | GRP, 0},
            {1031, "ColorSwatch", "", 120, 99, 33, 10, 0, VIS | TAB, 0},
            {1013, "CustButton", "Update MAX z-buffer", 263, 21, 6, 6, 0, TAB | OFF, 0},
            {1015, "CustButton", "ZAZ", 86, 68, 33, 10, 0, VIS | TAB, 0},
            {1016, "CustButton", "ZAZ", 86, 99, 33, 10, 0, VIS | TAB, 0},
            {-1, "Static", "#104", 45, 4, 200, 31, SS_BITMAP, VIS | GRP, edge},
            {-1, "Static", "Strength:", 15, 86, 30, 8, SS_LEFT, VIS | GRP, 0},
            {1032, "CustEdit", "", 50, 83, 25, 10, 0, VIS | TAB, 0},
            {1050, "SpinnerControl", "", 76, 83, 8, 10, 0, VIS | TAB, 0},
            {1033, "CustEdit", "", 120, 83, 25, 10, 0, VIS | TAB, 0},
            {1051, "SpinnerControl", "", 146, 83, 7, 10, 0, VIS | TAB, 0},
            {1017, "CustButton", "ZAZ", 86, 83, 33, 10, 0, VIS | TAB, 0},
            {1018, "CustButton", "FlareVane ID->MAX G-buffer", 270, 21, 6, 6, 0, TAB | OFF, 0},
            {1019, "CustButton", "FlareVane ID->MAX Mtl-buffer", 277, 21, 6, 6, 0, TAB | OFF, 0},
            {1026, "CustEdit", "", 235, 97, 25, 10, 0, VIS | TAB, 0},
            {1046, "SpinnerControl", "", 261, 97, 7, 10, 0, VIS | TAB, 0},
            {1003, "Button", "Material", 185, 57, 41, 15, BS_AUTORADIOBUTTON, VIS | GRP, 0},
            {1004, "Button", "User", 228, 57, 41, 15, BS_AUTORADIOBUTTON, VIS, 0},
            {-1, "Button", "FlareVane ID Source", 177, 82, 106, 40, BS_GROUPBOX, VIS, 0},
            {-1, "Button", "Color", 177, 43, 106, 37, BS_GROUPBOX, VIS, 0},
            {-1, "Static", "Effect channel:", 183, 98, 51, 9, SS_LEFT, VIS | GRP, 0},
        });
}

TEST(DialogTemplates, CurveEditor) {
    const DialogTemplate dialog = LoadTemplate(IDD_CURVE_EDITOR);
    EXPECT_EQ(dialog.style & (FRAME | WS_VISIBLE), FRAME | WS_VISIBLE);
    EXPECT_EQ(dialog.w, 127);
    EXPECT_EQ(dialog.h, 159);
    EXPECT_EQ(dialog.caption, "Interpolation Curve");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.font, "MS Sans Serif");
    ExpectControls(dialog, {
                               {1, "Button", "OK", 76, 138, 44, 13, BS_PUSHBUTTON, VIS | TAB,
                                WS_EX_STATICEDGE},
                               {1015, "CustEdit", "", 41, 109, 25, 10, 0, VIS | TAB, 0},
                               {1016, "SpinnerControl", "", 67, 109, 7, 10, 0, VIS, 0},
                               {-1, "Static", "Low clip:", 7, 111, 30, 8, SS_LEFT, VIS, 0},
                               {1017, "CustEdit", "", 41, 121, 25, 10, 0, VIS | TAB, 0},
                               {1018, "SpinnerControl", "", 67, 121, 7, 10, 0, VIS, 0},
                               {-1, "Static", "High clip:", 7, 121, 30, 8, SS_LEFT, VIS, 0},
                               {1050, "ZAZGraph", "", 7, 7, 113, 87, 0, VIS, 0},
                               {1051, "CustButton", "", 85, 108, 26, 23, 0, VIS | TAB, 0},
                               {-1, "Static", "Particle life", 39, 96, 36, 8, SS_LEFT, VIS, 0},
                           });
}

TEST(DialogTemplates, AboutBox) {
    const DialogTemplate dialog = LoadTemplate(IDD_ABOUT);
    EXPECT_EQ(dialog.style & (FRAME | WS_VISIBLE), FRAME | WS_VISIBLE);
    EXPECT_EQ(dialog.w, 189);
    EXPECT_EQ(dialog.h, 84);
    EXPECT_EQ(dialog.caption, "About Glow Image Filter");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.font, "MS Sans Serif");
    // Checked first because the expected list below reads controls[2], which would be out of range
    // with fewer controls.
    ASSERT_EQ(dialog.controls.size(), 4u);
    ExpectControls(
        dialog,
        {
            {1, "Button", "OK", 129, 64, 50, 14, BS_DEFPUSHBUTTON, VIS | TAB, 0},
            {-1, "Static", "FlareVane Glow Image Filter", 30, 25, 128, 9, SS_LEFT, VIS, 0},
            {-1, "Static", dialog.controls[2].text.c_str(), 53, 42, 118, 9, SS_RIGHT, VIS, 0},
            {-1, "Button", "", 9, 10, 170, 46, BS_GROUPBOX, VIS, 0},
        });
    EXPECT_NE(dialog.controls[2].text.find("Copyright"), std::string::npos);
}

} // namespace
