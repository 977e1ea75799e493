#pragma once

// UTF-8 reading shared by every layer.

#include <cstddef>
#include <string_view>

namespace platform {

// Reads the code point at *pos and moves *pos past it. False, with *pos
// unchanged, at the end or at a malformed sequence (overlong forms,
// surrogates, values above U+10FFFF, cut sequences).
bool next_code_point(std::string_view text, std::size_t* pos, char32_t* out);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace platform
