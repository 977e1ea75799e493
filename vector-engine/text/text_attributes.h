#pragma once

// Readers of text attributes shared by the text engine, the text commands and
// computed style.

#include <cstdint>
#include <string_view>

namespace svgscene {

// "data-wexo-digits": 1 for Arabic-Indic digits ("1", "hindi", "arab",
// "arabic", "arabic-indic"), 2 for extended Arabic-Indic ("2", "farsi",
// "persian", "extended-arabic-indic"), 0 otherwise; trimmed, any case.
std::int32_t parse_digit_style(std::string_view value);

// Updates the two ligature switches from a "font-variant-ligatures" value;
// switches the value does not name stay. Returns whether the value was
// recognised (empty text changes nothing and is not).
bool parse_ligatures(std::string_view value, bool& common, bool& discretionary);

}  // namespace svgscene
