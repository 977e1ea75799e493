#pragma once

// Locale-free number text for files, SVG, JSON, scripts and protocols.
// The C library's printf/strtod follow the process locale ("1,5" under de_DE);
// these never do.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Which of the texts that read back to the same double `format_shortest`
// writes. A form that writes an exponent spells it as printf's "%g" does ("1e+21").
enum class ShortestForm : std::uint8_t {
  // The fewest digits, fixed or with an exponent, whichever is shorter.
  Any,
  // Plain decimal notation at every magnitude, never an exponent, with the
  // fewest significant digits that read back ("0.00000025", "1" and 21
  // zeros).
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

// printf's "%.<significant>g" digits (1..17), trailing zeros removed, in
// plain decimal notation ("0.0000123", "1000000", "150").
std::string format_significant(double value, int significant);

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
