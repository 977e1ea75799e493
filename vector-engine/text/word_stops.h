#pragma once

// Where Option-Left and Option-Right stop: the starts of words and of runs of
// punctuation, found with ICU's word breaks (so "don't", "e.g" and a run of
// CJK characters divide as Unicode says), stepping over white space.

#include <cstddef>
#include <string_view>

namespace svgscene {

// Class of the character starting at byte `pos`: 0 for a word character
// (letters, marks, digits, connector punctuation such as '_'), 1 for white
// space and for a position at or past the end, 2 for anything else. A byte
// that does not start a UTF-8 character counts as a word character.
int char_class_at(std::string_view text, std::size_t pos);

// A code point of the general categories letter, mark or number.
bool is_alphanumeric_or_mark(char32_t c);
// Unicode white space, line and paragraph separators, and the control
// characters tab through carriage return and next line.
bool is_white_space_or_newline(char32_t c);

// The start of the word or punctuation run before byte `from`, over any white
// space between; 0 when only white space precedes.
std::size_t previous_word_stop(std::string_view text, std::size_t from);

// The end of the word, punctuation run or white space holding byte `from`,
// then past the white space after it: the start of the next word, or the
// text's length.
std::size_t next_word_stop(std::string_view text, std::size_t from);

}  // namespace svgscene
