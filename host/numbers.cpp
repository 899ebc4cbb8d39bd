#include "host/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

bool ParseWholeNumber(const std::string& text, long long low, long long high, long long& value) {
    long long parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed, 10);
    if (text.empty() || error != std::errc() || stop != end || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseDecimal(const std::string& text, float& value) {
    // from_chars takes "inf" and "nan" too, and a hexadecimal float only in
    // its hex format: a decimal must start with a digit, a point or a minus.
    const char first = text.empty() ? '\0' : text[0];
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9'))) {
        return false;
    }
    float parsed = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || stop != end || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}
