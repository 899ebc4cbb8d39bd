#include "host/settings_fields.h"

#include "host/host_error.h"
#include "host/numbers.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

enum class FieldKind { Int, Float, Color, Curve, Bytes };

struct Field {
    const char* name;
    FieldKind kind;
    std::size_t offset;
};

constexpr Field FIELDS[] = {
    {"version", FieldKind::Int, offsetof(GlowSettings, version)},
    {"effectChannel", FieldKind::Int, offsetof(GlowSettings, effectChannel)},
    {"birthSize", FieldKind::Int, offsetof(GlowSettings, birthSize)},
    {"deathSize", FieldKind::Int, offsetof(GlowSettings, deathSize)},
    {"birthStrength", FieldKind::Float, offsetof(GlowSettings, birthStrength)},
    {"deathStrength", FieldKind::Float, offsetof(GlowSettings, deathStrength)},
    {"updateZBuffer", FieldKind::Int, offsetof(GlowSettings, updateZBuffer)},
    {"idToGBuffer", FieldKind::Int, offsetof(GlowSettings, idToGBuffer)},
    {"idToMtlBuffer", FieldKind::Int, offsetof(GlowSettings, idToMtlBuffer)},
    {"birthColor", FieldKind::Color, offsetof(GlowSettings, birthColor)},
    {"deathColor", FieldKind::Color, offsetof(GlowSettings, deathColor)},
    {"colorSource", FieldKind::Int, offsetof(GlowSettings, colorSource)},
    {"reserved", FieldKind::Bytes, offsetof(GlowSettings, reserved)},
    {"sizeCurve", FieldKind::Curve, offsetof(GlowSettings, sizeCurve)},
    {"colorCurve", FieldKind::Curve, offsetof(GlowSettings, colorCurve)},
    {"strengthCurve", FieldKind::Curve, offsetof(GlowSettings, strengthCurve)},
};

// Reads and writes a value of type T at a field's offset in the block.
template <typename T> T Get(const GlowSettings& settings, std::size_t offset) {
    T value{};
    std::memcpy(&value, reinterpret_cast<const char*>(&settings) + offset, sizeof value);
    return value;
}
template <typename T> void Put(GlowSettings& settings, std::size_t offset, T value) {
    std::memcpy(reinterpret_cast<char*>(&settings) + offset, &value, sizeof value);
}

std::string FormatFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string FormatValue(const GlowSettings& settings, const Field& field) {
    const std::size_t at = field.offset;
    switch (field.kind) {
    case FieldKind::Int:
        return std::to_string(Get<std::int32_t>(settings, at));
    case FieldKind::Float:
        return FormatFloat(Get<float>(settings, at));
    case FieldKind::Color: {
        const auto color = Get<BMM_Color_64>(settings, at);
        return std::to_string(color.r) + "," + std::to_string(color.g) + "," +
               std::to_string(color.b) + "," + std::to_string(color.a);
    }
    case FieldKind::Curve: {
        const auto curve = Get<GlowCurve>(settings, at);
        return FormatFloat(curve.low) + "," + std::to_string(curve.type) + "," +
               FormatFloat(curve.high);
    }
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
    return {};
}

[[noreturn]] void BadValue(const std::string& assignment, const char* expected) {
    throw HostError(EXIT_USAGE, "bad setting '" + assignment + "': expected " + expected);
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

constexpr long long INT32_LOW = std::numeric_limits<std::int32_t>::min();
constexpr long long INT32_HIGH = std::numeric_limits<std::int32_t>::max();

void AssignValue(GlowSettings& settings, const Field& field, const std::string& value,
                 const std::string& assignment) {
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
    case FieldKind::Color: {
        long long channels[4] = {};
        for (std::size_t i = 0; i < 4; ++i) {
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
        GlowCurve curve{};
        long long type = 0;
        if (parts.size() != 3 || !ParseDecimal(parts[0], curve.low) ||
            !ParseWholeNumber(parts[1], INT32_LOW, INT32_HIGH, type) ||
            !ParseDecimal(parts[2], curve.high)) {
            BadValue(assignment, "LOW,TYPE,HIGH");
        }
        curve.type = static_cast<std::int32_t>(type);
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

} // namespace

std::vector<std::string> FormatSettings(const GlowSettings& settings) {
    std::vector<std::string> lines;
    for (const Field& field : FIELDS) {
        lines.push_back(std::string(field.name) + "=" + FormatValue(settings, field));
    }
    return lines;
}

void AssignSetting(GlowSettings& settings, const std::string& assignment) {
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
    throw HostError(EXIT_USAGE, "unknown setting '" + name + "'");
}
