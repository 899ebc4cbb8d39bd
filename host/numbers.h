#pragma once

// One rule for the numbers a user types on glowhost's command line: an
// optional minus sign and digits, for decimals a point and an exponent too;
// no spaces, no plus sign, no nan or inf, and nothing out of range.

#include <string>

// A whole number from low to high, or false.
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long& value);
// A decimal number that a float holds without overflow, or false.
bool ParseDecimal(const std::string& text, float& value);
