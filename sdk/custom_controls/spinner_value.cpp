// A spinner's value: limits, step, clamping, and its text.

#include "sdk/custom_controls/spinner_value.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hostsdk::controls {

// Switching type normalizes the stored value at once. For example, 2.6 becomes 3 when switching to
// integer.
void SpinnerValue::SetInteger(bool integer) {
    integer_ = integer;
    value_ = Normalized(value_);
}

// Non-finite limits are ignored and return false. Set(value_) clamps again: a value of 150 with
// new limits 0..100 becomes 100 and returns true.
bool SpinnerValue::SetLimits(double minimum, double maximum, bool limitCurrent) {
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        return false;
    }
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    return limitCurrent && Set(value_);
}

void SpinnerValue::SetScale(double scale) {
    if (std::isfinite(scale) && scale > 0.0) {
        scale_ = scale;
    }
}

double SpinnerValue::Normalized(double value) const {
    if (integer_) {
        value = std::round(value);
    }
    return std::clamp(value, minimum_, maximum_);
}

bool SpinnerValue::Set(double value) {
    // Non-finite input is rejected and reports no change.
    return std::isfinite(value) && Take(Normalized(value));
}

bool SpinnerValue::SetAsGiven(double value) {
    return std::isfinite(value) && Take(integer_ ? std::round(value) : value);
}

bool SpinnerValue::Take(double next) {
    const bool changed = next != value_;
    value_ = next;
    return changed;
}

// Clamps to the int range instead of overflowing the cast. For example, 3e10 gives INT_MAX.
int SpinnerValue::IntValue() const {
    const double rounded = std::round(value_);
    if (rounded <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    if (rounded >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(rounded);
}

std::string SpinnerValue::Text() const {
    char text[64];
    if (integer_) {
        std::snprintf(text, sizeof text, "%.0f", std::round(value_));
    } else {
        std::snprintf(text, sizeof text, "%.3f", value_);
    }
    std::string shown(text);
    if (!integer_) {
        // Trailing zeros go, down to one decimal.
        while (shown.size() >= 2 && shown.back() == '0' && shown[shown.size() - 2] != '.') {
            shown.pop_back();
        }
    }
    // Values that round to zero from below lose their sign. For example, -0.0004 gives "-0.000",
    // which trims to "-0.0" and then becomes "0.0".
    if (shown == "-0" || shown == "-0.0") {
        shown.erase(0, 1);
    }
    return shown;
}

std::optional<double> SpinnerValue::Parse(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Text with no number, such as an empty string, gives nothing. strtod itself skips leading
    // blanks.
    if (end == text) {
        return std::nullopt;
    }
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end)) != 0) {
        ++end;
    }
    // Anything other than blanks after the number rejects the text, e.g. "12px", and so does an
    // infinite or NaN result.
    if (*end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace hostsdk::controls
