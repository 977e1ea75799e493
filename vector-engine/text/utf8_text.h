#pragma once

// Reading and writing UTF-8 one code point at a time. Every reader of text in
// the vector engine decodes and encodes through these two functions.

#include <cstddef>
#include <string>
#include <string_view>

namespace svgscene {

// The replacement character written for what is not a Unicode scalar value.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends one code point: one byte below 0x80, two below 0x800, three below
// 0x10000, else four. Surrogates and values above U+10FFFF are not scalar
// values and append U+FFFD instead, so the result is always valid UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// The code point starting at byte `offset` and its length in bytes. A byte
// that does not start a well-formed sequence (stray continuation, overlong
// form, surrogate, value above U+10FFFF, sequence cut short) reads as U+FFFD
// of length 1, so a reader always moves on. `offset` must be below the size.
char32_t decode_utf8(std::string_view text, std::size_t offset, std::size_t* length);

}  // namespace svgscene
