#pragma once

// Change Case: "upper", "lower", "title" (each word's first character in
// title case, the rest lower) and "sentence" (all lower, then the first
// character of the text and of each sentence in title case). Letters map by
// Unicode's full case mappings in the root locale, so the result can be
// longer or shorter than the text (ß gives SS, a final sigma stays final).
// Words are runs between white space; a sentence starts after '.', '!' or '?'
// followed by white space. Bytes that are not UTF-8 are kept as they are.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// One of the four modes, exactly.
bool is_case_mode(std::string_view mode);

// The text in the mode; any other mode is "sentence".
std::string convert_case(std::string_view text, std::string_view mode);

// As above; `source_of` receives, for every byte of the result, the offset in
// `text` of the character it was made from.
std::string convert_case(std::string_view text, std::string_view mode, std::vector<std::size_t>* source_of);

}  // namespace svgscene
