#pragma once

// UTF-8 reading shared by every layer.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Reads the code point at *pos and moves *pos past it. False, with *pos
// unchanged, at the end or at a malformed sequence (overlong forms,
// surrogates, values above U+10FFFF, cut sequences).
bool next_code_point(std::string_view text, std::size_t* pos, char32_t* out);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The text with each malformed byte replaced by U+FFFD; well-formed text
// comes back unchanged.
std::string valid_utf8(std::string_view text);

// The replacement character written for what is not a Unicode scalar value.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends one code point: one byte below 0x80, two below 0x800, three below
// 0x10000, else four. Surrogates and values above U+10FFFF are not scalar
// values and append U+FFFD instead, so the result is always valid UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace platform
