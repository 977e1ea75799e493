#pragma once

// Readers of CSS-like values in attribute and style text: colours, lengths,
// numbers and number lists. They are lenient: malformed text falls back to a
// default, never stops a frame, and never depends on the process locale.

#include <cstdint>
#include <string_view>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene::renderer {

// 32-bit ARGB, alpha in the top byte.
using Argb = std::uint32_t;

// "transparent", "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb()", "rgba()",
// "hsl()" and "hsla()" with comma- or blank-separated arguments (the alpha
// after '/' in the blank form), and the 148 CSS colour keywords, in any case. `out` is written only on success.
bool parseColor(std::string_view text, Argb* out);

// A length in user units: px, pt, pc, in, cm, mm, em (× font size) and ex
// (× half the font size); no unit means px. Empty text and percentages give 0.
double parseLength(std::string_view text, double font_size);

// The leading number, or `fallback` when the text starts with none.
double parseNumber(std::string_view text, double fallback);

// Numbers separated by white space and commas; any other character where no
// number can be read is skipped ("10px 20" gives 10 and 20).
std::vector<double> parseNumberList(std::string_view text);
// The same, but reading stops at the first character that is neither a
// separator nor the start of a number.
std::vector<double> parseNumberListStrict(std::string_view text);

// The whole text, trimmed, is one finite number (no unit, no percent sign).
bool parse_exact_number(std::string_view text, double* out);
// The whole text is finite numbers separated by white space and commas;
// false (and `out` left alone) when anything else is in it. Empty text is
// an empty list.
bool parse_exact_number_list(std::string_view text, std::vector<double>* out);

// The attribute is present with a value that holds more than one number.
bool hasNumberList(const Node& element, std::string_view name);

// The number of colour keywords `parseColor` knows.
int named_color_count();

}  // namespace svgscene::renderer
