#pragma once

// Preparing span text for shaping, shared by every text engine operation:
// white-space handling, digit shapes, case transforms and the decoding of
// character references in character data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/text/text_chunk.h"

namespace svgscene {

// The text to shape for a span. With `preserve` every tab and line feed
// becomes a space. Without it a line feed is dropped, a tab becomes a space,
// and a space is dropped after a space; carriage returns and trailing spaces
// stay. `last_was_space` carries from span to span of a chunk; callers start
// every chunk with it set, so a chunk's leading spaces disappear.
std::string span_display_text(const TextSpan& span, bool preserve, bool& last_was_space);

// Drops the spaces that end `text` when they collapse (not preserved): the
// end of a line removes them, as it removes a line's leading spaces. True
// when the line's end is settled here (a character stays, or the spaces
// are preserved); false when the text is empty now and the text before it
// ends the line.
bool drop_line_end_spaces(std::string& text, bool preserve);

// Style 1 writes ASCII digits as Arabic-Indic digits (U+0660..), style 2 as
// extended Arabic-Indic (U+06F0..); other styles change nothing. `map`, when
// given, receives for every input byte the result length before it, then the
// result length (input length + 1 entries).
std::string substitute_digits(std::string_view text, std::int32_t style, std::vector<std::size_t>* map = nullptr);

// Transform 1 upper-cases ASCII letters, 2 lower-cases them; other bytes and
// other transforms stay.
void apply_text_transform(std::string& text, std::int32_t transform);

// The five predefined entities and decimal and hexadecimal character
// references (the name at most 11 bytes before its ';') replaced by their
// characters. Anything else stays literal, as do references to 0, to
// surrogates, beyond U+10FFFF or too long for 32 bits, so the result of valid
// UTF-8 is valid UTF-8.
std::string decode_char_refs(std::string_view text);

// One piece of a small-caps span: bytes of the span text and whether they
// were lower-case letters (shown upper-cased at the smaller size).
struct SmallCapsPiece {
  std::string text;
  bool small = false;
};

// Maximal runs of ASCII lower-case letters (upper-cased) and of everything
// else, in order.
std::vector<SmallCapsPiece> small_caps_pieces(std::string_view text);

}  // namespace svgscene
