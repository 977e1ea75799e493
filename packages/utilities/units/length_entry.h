#pragma once

// Reading a length typed with a unit suffix ("10mm", "+2 cm", "1,5in").

#include <optional>
#include <string_view>

namespace utilities {

// `text` read as a number with one of the suffixes px, pt, in, mm or cm
// (any case; pixels count as points), converted into `default_unit`. A leading
// "+" or "-" makes the entry relative to `current` (a value in `default_unit`):
// "-5mm" is five millimetres less. A comma works as the decimal point. No value
// for a bare number, an expression, a malformed or non-finite number, or a
// default unit outside those five (so "pc" never yields one): callers then try
// their own plain-number or arithmetic reading.
std::optional<double> parseLengthToPoints(std::string_view text, std::string_view default_unit, double current);

}  // namespace utilities
