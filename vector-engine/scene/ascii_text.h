#pragma once

// ASCII trimming and case folding of attribute values. Bytes 0x80 and above are
// never white space and never change case, so UTF-8 passes through.

#include <string>
#include <string_view>

namespace svgscene {

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool is_ascii_space(char c);

std::string trim(std::string_view text);
// Only spaces and tabs removed at both ends: the trimming of CSS declarations
// inside "style" values.
std::string_view trim_blanks(std::string_view text);
std::string trim_lower(std::string_view text);
std::string ascii_lower(std::string_view text);

}  // namespace svgscene
