#pragma once

// X bitmap: a 1-bit image as C source, two #define lines and an array of
// bytes (X11) or 16-bit words (X10), least significant bit leftmost, a set
// bit black. Read into Bitmap documents; written in the X11 form. The small
// text helpers here serve the XPM reader too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "raster-formats/historical/retro_assembly.h"

namespace photodoc {

std::string to_lower_copy(std::string_view text);
// A whole signed decimal of magnitude at most 2^40; `out` is untouched otherwise.
bool parse_decimal(std::string_view text, std::int64_t& out);
// Space and the control bytes 9 to 13.
inline bool is_text_blank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
// 0 to 15 for a hex digit in either case, else -1.
int hex_digit_value(char c);
// The runs of bytes other than space and 9 to 13.
std::vector<std::string> split_whitespace(std::string_view text);
// The first "#define <name ending in suffix> <decimal>" line anywhere in the text.
bool find_define_value(std::string_view text, std::string_view suffix, std::int64_t& out);

bool is_xbm(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_xbm(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
bool write_xbm(const RetroImage& image, const std::string& symbol, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace photodoc
