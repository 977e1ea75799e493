#pragma once

// UTF-8 as the vector engine's text readers walk it: the platform's one
// appender (reading is platform::next_code_point), character lengths that
// refuse nothing, and UTF-16 counts.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace svgscene {

using platform::append_utf8;
using platform::kReplacementCharacter;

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
