#pragma once

// Locale-free number text for files, SVG, JSON, scripts and protocols.
// The C library's printf/strtod follow the process locale ("1,5" under de_DE);
// these never do.

#include <string>
#include <string_view>

namespace platform {

// Shortest text that reads back to the same double ("0.1", "1e+21", "-3").
// NaN and infinities give "nan", "inf", "-inf".
std::string format_shortest(double value);

// Fixed notation with exactly `decimals` digits after the point (0..17).
std::string format_fixed(double value, int decimals);

// Fixed notation with at most `decimals` digits, trailing zeros and a bare point
// removed, and "-0" written as "0".
std::string format_trimmed(double value, int decimals);

// printf's "%.<significant>g": the shorter of fixed and exponent notation
// with that many significant digits (1..17), trailing zeros removed
// ("0.333333", "1e+06", "150").
std::string format_general(double value, int significant = 6);

// Whole text must be one number in C syntax: optional sign, digits, point,
// exponent. No surrounding spaces, no hex, no "inf"/"nan".
bool parse_double(std::string_view text, double* out);
bool parse_int(std::string_view text, long long* out);

// Reads the longest number at the start of [first, last); returns its end, or
// nullptr when none starts there. A leading '+' is accepted.
const char* parse_double_prefix(const char* first, const char* last, double* out);

}  // namespace platform
