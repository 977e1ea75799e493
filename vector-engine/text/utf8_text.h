#pragma once

// Writing UTF-8 one code point at a time: the one appender of the vector
// engine's text readers (reading is platform::next_code_point).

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

// Bytes of the character starting at `pos` when text is walked one character
// at a time without refusing anything: a lead byte 0xC0-0xDF, 0xE0-0xEF or
// 0xF0-0xF7 whose one, two or three continuation bytes all follow inside the
// text starts a character of that length (overlong forms and surrogates
// included); every other byte, a cut sequence's lead too, is one character.
// 0 at or past the end.
std::size_t utf8_char_length(std::string_view text, std::size_t pos);

// UTF-16 code units of the characters of text[from, to) walked as above: two
// for a four-byte sequence, one for anything else; a character that would end
// beyond `to` is not counted.
std::size_t utf16_units(std::string_view text, std::size_t from, std::size_t to);

}  // namespace svgscene
