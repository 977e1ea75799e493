#pragma once

// Number texts written into and read from SVG attributes. All are locale-free.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// The value rounded to four decimals (halves away from zero), without trailing
// zeros; "0" for zero and for values that are not finite.
std::string format_number_fixed4(double value);

// The shortest printf "%.*g" text (precision 1 to 17) that reads back to the
// same double: 10 gives "1e+01", 1/3 gives "0.3333333333333333".
std::string format_number_g(double value);

// Reads the number at the start of `text` the way the C library's decimal
// conversion does: leading whitespace skipped, the longest numeric prefix taken
// ("12px" gives 12). False when no number starts there. `consumed`, when given,
// receives the bytes read, whitespace included.
bool parse_leading_number(std::string_view text, double* out, std::size_t* consumed = nullptr);

// As parse_leading_number, with 0 (and 0 bytes consumed) when no number
// starts the text.
double leading_number(std::string_view text, std::size_t* consumed = nullptr);

// Numbers separated by white space or commas, up to the first text that is
// no number ("viewBox", "points").
std::vector<double> parse_number_list(std::string_view text);

}  // namespace svgscene
