#pragma once

// How the Image Size, Canvas Size and Rotate dialogs read and write their
// numbers: locale-free, the whole trimmed text or nothing, finite values
// only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// `text` without spaces and tabs at both ends; with `all_spaces` also
// without the other Unicode space separators. Line breaks stay.
std::string_view trimmed_blanks(std::string_view text, bool all_spaces = false);
// An optional "+" or "-" and decimal digits, within 64 bits.
std::optional<std::int64_t> read_whole_integer(std::string_view text);
// A finite number in C notation ("." decimal point, optional exponent) or a
// hexadecimal floating-point number; infinities and NaN are refused.
std::optional<double> read_finite_number(std::string_view text);

// A whole value as an integer ("300"), anything else with three
// significant digits ("72.5", "2.67", "1.23e+03").
std::string formatNumber3(double value);
// Kilobytes below 1000 ("0.5K"), then megabytes ("1.0M"), then gigabytes
// with two decimals ("1.00G"); 1024 bytes to the kilobyte.
std::string formatByteSize(std::uint64_t bytes);

}  // namespace brenlow
