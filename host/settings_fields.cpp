/*
 * Converts a GlowSettings block to and from name=value text, and lists the values that the setup
 * dialog could not have produced. The FIELDS table gives each field's name, kind, byte offset and
 * dialog range. FormatSettings, AssignSetting and SettingsWarnings each walk that table in order
 * and switch on the kind. Every access copies bytes at the recorded offset, so the table, not
 * member names, decides what is read or written. Text that does not fit a field's type throws a
 * usage HostError, while out-of-range values are stored and only reported by SettingsWarnings.
 */
#include "host/settings_fields.h"

#include "host/host_error.h"
#include "host/numbers.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace {

// The kind picks how a field is printed, parsed and checked, and it fixes the type that Get and
// Put use at the field's offset.
enum class FieldKind { Int, Float, ColorSource, Color, Curve, Bytes };

// The setup dialog's range of a field; a field without one is always in range.
struct DialogRange {
    // When checked is false, SettingsWarnings skips the range test; low and high are consulted
    // only for Int and Float fields.
    bool checked;
    double low;
    double high;
};
constexpr DialogRange UNCHECKED{false, 0.0, 0.0};

struct Field {
    const char* name;
    FieldKind kind;
    std::size_t offset;
    DialogRange range;
};

// The order here is the order of FormatSettings lines and the search order of AssignSetting. For
// example, birthSize=150 is stored as 150, and then SettingsWarnings reports "birthSize 150 is
// outside the dialog's 0..100".
constexpr Field FIELDS[] = {
    {"version", FieldKind::Int, offsetof(GlowSettings, version), UNCHECKED},
    // 0, the default, lies below the spinner's 1 but the dialog keeps it.
    {"effectChannel", FieldKind::Int, offsetof(GlowSettings, effectChannel), {true, 0, 250}},
    {"birthSize", FieldKind::Int, offsetof(GlowSettings, birthSize), {true, 0, 100}},
    {"deathSize", FieldKind::Int, offsetof(GlowSettings, deathSize), {true, 0, 100}},
    {"birthStrength", FieldKind::Float, offsetof(GlowSettings, birthStrength), {true, 0, 10}},
    {"deathStrength", FieldKind::Float, offsetof(GlowSettings, deathStrength), {true, 0, 10}},
    {"updateZBuffer", FieldKind::Int, offsetof(GlowSettings, updateZBuffer), UNCHECKED},
    {"idToGBuffer", FieldKind::Int, offsetof(GlowSettings, idToGBuffer), UNCHECKED},
    {"idToMtlBuffer", FieldKind::Int, offsetof(GlowSettings, idToMtlBuffer), UNCHECKED},
    {"birthColor", FieldKind::Color, offsetof(GlowSettings, birthColor), UNCHECKED},
    {"deathColor", FieldKind::Color, offsetof(GlowSettings, deathColor), UNCHECKED},
    {"colorSource", FieldKind::ColorSource, offsetof(GlowSettings, colorSource), UNCHECKED},
    {"reserved", FieldKind::Bytes, offsetof(GlowSettings, reserved), UNCHECKED},
    {"sizeCurve", FieldKind::Curve, offsetof(GlowSettings, sizeCurve), UNCHECKED},
    {"colorCurve", FieldKind::Curve, offsetof(GlowSettings, colorCurve), UNCHECKED},
    {"strengthCurve", FieldKind::Curve, offsetof(GlowSettings, strengthCurve), UNCHECKED},
};

// Numbers that the dialog offers by name.
struct NamedValue {
    const char* name;
    std::int32_t value;
};
// Lookups go both ways and stop at the first match, so each value and each name should appear
// once.
constexpr NamedValue COLOR_SOURCES[] = {
    {"material", COLOR_SOURCE_MATERIAL},
    {"user", COLOR_SOURCE_USER},
};
constexpr NamedValue CURVE_SHAPES[] = {
    {"smooth", CURVE_SMOOTH},
    {"ease-out", CURVE_EASE_OUT},
    {"ease-in", CURVE_EASE_IN},
};

// Reads and writes a value of type T at a field's offset in the block.
template <typename T> T Get(const GlowSettings& settings, std::size_t offset) {
    // The copy moves sizeof(T) bytes, so T must be the type that FIELDS records for the field; it
    // assumes no alignment at the offset.
    T value{};
    std::memcpy(&value, reinterpret_cast<const char*>(&settings) + offset, sizeof value);
    return value;
}
template <typename T> void Put(GlowSettings& settings, std::size_t offset, T value) {
    std::memcpy(reinterpret_cast<char*>(&settings) + offset, &value, sizeof value);
}

// The shortest text that reads back to the same float, so that 0.05f prints
// as 0.05 rather than as its nine significant digits.
std::string FormatFloat(float value) {
    // Any float's shortest form fits in 32 characters; to_chars writes no terminator, so
    // result.ptr marks the end of the text.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A value with a name prints as that name, and any other value prints as its number, e.g. "7",
// which ParseNamed reads back as 7.
std::string FormatNamed(std::int32_t value, std::span<const NamedValue> names) {
    for (const NamedValue& named : names) {
        if (named.value == value) {
            return named.name;
        }
    }
    return std::to_string(value);
}

// The bounds are long long because ParseWholeNumber takes long long; numbers within them fit in
// int32_t, so the later casts cannot overflow.
constexpr long long INT32_LOW = std::numeric_limits<std::int32_t>::min();
constexpr long long INT32_HIGH = std::numeric_limits<std::int32_t>::max();

// A name from `names` or any 32-bit number, or false.
bool ParseNamed(const std::string& text, std::span<const NamedValue> names, std::int32_t& value) {
    // Names are tried before numbers, so text that equals a name never reaches the number parser.
    for (const NamedValue& named : names) {
        if (text == named.name) {
            value = named.value;
            return true;
        }
    }
    long long number = 0;
    if (!ParseWholeNumber(text, INT32_LOW, INT32_HIGH, number)) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

// Each kind is written in the same comma-separated form that AssignValue reads for that kind.
std::string FormatValue(const GlowSettings& settings, const Field& field) {
    const std::size_t at = field.offset;
    switch (field.kind) {
    case FieldKind::Int:
        return std::to_string(Get<std::int32_t>(settings, at));
    case FieldKind::Float:
        return FormatFloat(Get<float>(settings, at));
    case FieldKind::ColorSource:
        return FormatNamed(Get<std::int32_t>(settings, at), COLOR_SOURCES);
    case FieldKind::Color: {
        const auto color = Get<BMM_Color_64>(settings, at);
        return std::to_string(color.r) + "," + std::to_string(color.g) + "," +
               std::to_string(color.b) + "," + std::to_string(color.a);
    }
    case FieldKind::Curve: {
        const auto curve = Get<GlowCurve>(settings, at);
        return FormatFloat(curve.low) + "," + FormatNamed(curve.type, CURVE_SHAPES) + "," +
               FormatFloat(curve.high);
    }
    // The reserved field prints as four unsigned bytes at consecutive offsets, e.g. "0,0,0,0".
    case FieldKind::Bytes: {
        std::string text;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i > 0) {
                text += ',';
            }
            text += std::to_string(Get<std::uint8_t>(settings, at + i));
        }
        return text;
    }
    }
    // This line runs only if the kind holds a value outside the enum.
    return {};
}

[[noreturn]] void BadValue(const std::string& assignment, const char* expected) {
    throw HostError(EXIT_USAGE, "bad setting '" + assignment + "': expected " + expected);
}

// The result always has at least one part: "" gives [""], "1,,2" gives ["1","","2"], and a
// trailing comma leaves an empty last part, which then fails to parse.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma is npos, so substr takes the rest of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

void AssignValue(GlowSettings& settings, const Field& field, const std::string& value,
                 const std::string& assignment) {
    // Each case checks the part count before parsing, so "1,2" given to an Int field fails with
    // that field's own message. Every Put comes after all parsing, and BadValue never returns, so
    // the block is left unchanged when the value is rejected.
    const std::vector<std::string> parts = SplitCommas(value);
    const std::size_t at = field.offset;
    switch (field.kind) {
    case FieldKind::Int: {
        long long number = 0;
        if (parts.size() != 1 || !ParseWholeNumber(value, INT32_LOW, INT32_HIGH, number)) {
            BadValue(assignment, "a 32-bit integer");
        }
        Put(settings, at, static_cast<std::int32_t>(number));
        return;
    }
    case FieldKind::Float: {
        float number = 0.0f;
        if (parts.size() != 1 || !ParseDecimal(value, number)) {
            BadValue(assignment, "a number");
        }
        Put(settings, at, number);
        return;
    }
    case FieldKind::ColorSource: {
        std::int32_t source = 0;
        if (parts.size() != 1 || !ParseNamed(value, COLOR_SOURCES, source)) {
            BadValue(assignment, "material, user or a 32-bit integer");
        }
        Put(settings, at, source);
        return;
    }
    case FieldKind::Color: {
        long long channels[4] = {};
        for (std::size_t i = 0; i < 4; ++i) {
            // The count is tested before parts[i] is read, so a wrong count throws at i = 0 and
            // never indexes past the parts.
            if (parts.size() != 4 || !ParseWholeNumber(parts[i], 0, 65535, channels[i])) {
                BadValue(assignment, "R,G,B,A with each from 0 to 65535");
            }
        }
        Put(settings, at,
            BMM_Color_64{
                static_cast<std::uint16_t>(channels[0]), static_cast<std::uint16_t>(channels[1]),
                static_cast<std::uint16_t>(channels[2]), static_cast<std::uint16_t>(channels[3])});
        return;
    }
    case FieldKind::Curve: {
        // Parsing writes straight into the local curve's members; a failure throws before Put, so
        // the stored curve stays as it was.
        GlowCurve curve{};
        if (parts.size() != 3 || !ParseDecimal(parts[0], curve.low) ||
            !ParseNamed(parts[1], CURVE_SHAPES, curve.type) ||
            !ParseDecimal(parts[2], curve.high)) {
            BadValue(assignment, "LOW,SHAPE,HIGH with SHAPE smooth, ease-out or ease-in");
        }
        Put(settings, at, curve);
        return;
    }
    case FieldKind::Bytes: {
        std::array<std::uint8_t, 4> bytes{};
        for (std::size_t i = 0; i < 4; ++i) {
            long long byte = 0;
            if (parts.size() != 4 || !ParseWholeNumber(parts[i], 0, 255, byte)) {
                BadValue(assignment, "four bytes B0,B1,B2,B3");
            }
            bytes[i] = static_cast<std::uint8_t>(byte);
        }
        Put(settings, at, bytes);
        return;
    }
    }
}

// The limits are cast to float so that they print like the values beside them, e.g. "0..100" or
// "0..10".
std::string RangeText(double low, double high) {
    return FormatFloat(static_cast<float>(low)) + ".." + FormatFloat(static_cast<float>(high));
}

// Each name is followed by its number in parentheses, and the entries are separated by ", ".
std::string ChoicesText(std::span<const NamedValue> names) {
    std::string text;
    for (const NamedValue& named : names) {
        text += (text.empty() ? "" : ", ") + std::string(named.name) + " (" +
                std::to_string(named.value) + ")";
    }
    return text;
}

bool IsNamed(std::int32_t value, std::span<const NamedValue> names) {
    for (const NamedValue& named : names) {
        if (named.value == value) {
            return true;
        }
    }
    return false;
}

// Written so that NaN fails it.
bool Within(double value, double low, double high) {
    return value >= low && value <= high;
}

void WarnAboutCurve(std::vector<std::string>& warnings, const std::string& name,
                    const GlowCurve& curve) {
    // Low and high are each checked against 0..1, and the shape against the named shapes; each
    // failure adds its own line, so one curve can add up to three.
    if (!Within(static_cast<double>(curve.low), 0.0, 1.0)) {
        warnings.push_back(name + " low " + FormatFloat(curve.low) + " is outside the dialog's " +
                           RangeText(0.0, 1.0));
    }
    if (!IsNamed(curve.type, CURVE_SHAPES)) {
        warnings.push_back(name + " shape " + std::to_string(curve.type) +
                           " is none of the dialog's " + ChoicesText(CURVE_SHAPES));
    }
    if (!Within(static_cast<double>(curve.high), 0.0, 1.0)) {
        warnings.push_back(name + " high " + FormatFloat(curve.high) + " is outside the dialog's " +
                           RangeText(0.0, 1.0));
    }
}

} // namespace

std::vector<std::string> FormatSettings(const GlowSettings& settings) {
    std::vector<std::string> lines;
    for (const Field& field : FIELDS) {
        lines.push_back(std::string(field.name) + "=" + FormatValue(settings, field));
    }
    return lines;
}

void AssignSetting(GlowSettings& settings, const std::string& assignment) {
    // The text is split at the first '=', so "a=b=c" looks up "a" with the value "b=c", and "=5"
    // looks up an empty name, which no field has.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        throw HostError(EXIT_USAGE, "bad setting '" + assignment + "': expected NAME=VALUE");
    }
    const std::string name = assignment.substr(0, equals);
    for (const Field& field : FIELDS) {
        if (name == field.name) {
            AssignValue(settings, field, assignment.substr(equals + 1), assignment);
            return;
        }
    }
    // Reached only when no field's name matches.
    throw HostError(EXIT_USAGE, "unknown setting '" + name + "'");
}

std::vector<std::string> SettingsWarnings(const GlowSettings& settings) {
    std::vector<std::string> warnings;
    for (const Field& field : FIELDS) {
        const std::string name = field.name;
        const std::size_t at = field.offset;
        // Int and Float fields are checked only when their range is marked checked, while the
        // colour source and curves are always checked. Colours and the reserved bytes never
        // produce a warning. An int32 converts to double exactly, so the range test loses nothing.
        if (field.kind == FieldKind::Int && field.range.checked) {
            const std::int32_t value = Get<std::int32_t>(settings, at);
            if (!Within(value, field.range.low, field.range.high)) {
                warnings.push_back(name + " " + std::to_string(value) +
                                   " is outside the dialog's " +
                                   RangeText(field.range.low, field.range.high));
            }
        } else if (field.kind == FieldKind::Float && field.range.checked) {
            const float value = Get<float>(settings, at);
            if (!Within(static_cast<double>(value), field.range.low, field.range.high)) {
                warnings.push_back(name + " " + FormatFloat(value) + " is outside the dialog's " +
                                   RangeText(field.range.low, field.range.high));
            }
        } else if (field.kind == FieldKind::ColorSource) {
            const std::int32_t value = Get<std::int32_t>(settings, at);
            if (!IsNamed(value, COLOR_SOURCES)) {
                warnings.push_back(name + " " + std::to_string(value) +
                                   " is none of the dialog's " + ChoicesText(COLOR_SOURCES));
            }
        } else if (field.kind == FieldKind::Curve) {
            WarnAboutCurve(warnings, name, Get<GlowCurve>(settings, at));
        }
    }
    return warnings;
}
