#pragma once

// Writing UTF-8 one code point at a time: the one appender of the vector
// engine's text readers (reading is platform::next_code_point).

#include <string>

namespace svgscene {

// The replacement character written for what is not a Unicode scalar value.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends one code point: one byte below 0x80, two below 0x800, three below
// 0x10000, else four. Surrogates and values above U+10FFFF are not scalar
// values and append U+FFFD instead, so the result is always valid UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace svgscene
