#pragma once

// Locale-free number text for files, SVG, JSON, scripts and protocols.
// The C library's printf/strtod follow the process locale ("1,5" under de_DE);
// these never do.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Which of the texts that read back to the same double `format_shortest`
// writes. Every form spells exponents as printf's "%g" does ("1e+21").
enum class ShortestForm : std::uint8_t {
  // The fewest digits, fixed or with an exponent, whichever is shorter.
  Any,
  // "%.*f" with the fewest decimals that reads back, for 1e-6 <= |value| < 1e16;
  // General outside that range.
  Fixed,
  // "%.*g" with the smallest precision (1 to 17) that reads back.
  General,
};

// Shortest text that reads back to the same double ("0.1", "1e+21", "-3").
// NaN and infinities give "nan", "inf", "-inf"; zero keeps its sign ("-0").
std::string format_shortest(double value, ShortestForm form = ShortestForm::Any);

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
// A byte count as a file size reads: decimal units ("Zero KB", "812 bytes",
// "12 KB", "3.4 MB", "1.25 GB"), the way file managers show them.
std::string format_byte_count(std::uint64_t bytes);

bool parse_double(std::string_view text, double* out);
bool parse_int(std::string_view text, long long* out);

// Reads the longest number at the start of [first, last); returns its end, or
// nullptr when none starts there. A leading '+' is accepted.
const char* parse_double_prefix(const char* first, const char* last, double* out);

}  // namespace platform
