/*
 * Finds the byte offsets where a caret moving by word comes to rest in UTF-8 text. Both stop
 * searches walk the text one segment at a time, each segment being a byte range with a kind: word,
 * space or other. Segments come from an ICU word iterator when there is one, otherwise from runs
 * of characters of equal class. The searches then join neighbouring punctuation segments and step
 * over space.
 */
#include "vector-engine/text/word_stops.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/utf8.h"
#include "vector-engine/text/break_cursor.h"

namespace svgscene {

namespace {

constexpr int kWord = 0;
constexpr int kSpace = 1;
constexpr int kOther = 2;

struct Segment {
  std::size_t begin;
  std::size_t end;
  int kind;
};

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t char_end(std::string_view text, std::size_t pos) {
  std::size_t next = pos;
  char32_t c = 0;
  // A failed or empty decode still advances one byte, so loops built on this end even on malformed
  // text.
  return platform::next_code_point(text, &next, &c) && next > pos ? next : pos + 1;
}

// The start of the character before byte `pos` (pos > 0).
std::size_t char_before(std::string_view text, std::size_t pos) {
  std::size_t q = pos - 1;
  // A UTF-8 character has at most three continuation bytes. For C3 A9 with pos 2, q goes from 1 to
  // 0, and decoding from 0 ends at 2, so 0 is accepted. If the decode ends elsewhere, the single
  // byte before pos is the character.
  for (std::size_t back = 0; back < 3 && q > 0 && is_continuation(text[q]); ++back) --q;
  return char_end(text, q) == pos ? q : pos - 1;
}

// The segment holding byte `pos` (< size): an ICU word-break segment, or
// without ICU a run of characters of one class.
Segment segment_at(std::string_view text, std::size_t pos, UBreakIterator* it) {
  const int cls = char_class_at(text, pos);
  if (it != nullptr) {
    std::size_t begin = pos;
    if (ubrk_isBoundary(it, static_cast<int32_t>(pos)) == 0) {
      const int32_t b = ubrk_preceding(it, static_cast<int32_t>(pos));
      begin = b == UBRK_DONE ? 0 : static_cast<std::size_t>(b);
    }
    const int32_t e = ubrk_following(it, static_cast<int32_t>(begin));
    // The rule status belongs to the boundary the iterator last moved to, so this must directly
    // follow the ubrk_following call.
    const int status = ubrk_getRuleStatus(it);
    std::size_t end = e == UBRK_DONE ? text.size() : static_cast<std::size_t>(e);
    // Keeping end past pos makes callers' forward loops progress; it needs pos < size.
    end = std::clamp(end, pos + 1, text.size());
    // ICU gives white space a status below the limit, as it does punctuation, so the character
    // class is tested first.
    const int kind = cls == kSpace ? kSpace : (status >= UBRK_WORD_NONE_LIMIT ? kWord : kOther);
    return {begin, end, kind};
  }
  std::size_t begin = pos;
  while (begin > 0) {
    const std::size_t before = char_before(text, begin);
    if (char_class_at(text, before) != cls) break;
    begin = before;
  }
  std::size_t end = char_end(text, pos);
  while (end < text.size() && char_class_at(text, end) == cls) end = char_end(text, end);
  return {begin, std::min(end, text.size()), cls};
}

}  // namespace

int char_class_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return kSpace;
  std::size_t next = pos;
  char32_t c = 0;
  if (!platform::next_code_point(text, &next, &c)) return kWord;
  const auto u = static_cast<UChar32>(c);
  if (u_isUWhiteSpace(u) || c == '\v' || c == '\f') return kSpace;
  // Joiners are format characters and would otherwise fall through to kOther, splitting a word.
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_hasBinaryProperty(u, UCHAR_JOIN_CONTROL)) return kWord;
  switch (u_charType(u)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
      return kWord;
    default:
      return kOther;
  }
}

bool is_alphanumeric_or_mark(char32_t c) {
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool is_white_space_or_newline(char32_t c) {
  // These are control characters, which the separator categories below don't cover.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_ZS_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK)) != 0;
}

std::size_t previous_word_stop(std::string_view text, std::size_t from) {
  std::size_t p = std::min(from, text.size());
  UBreakIterator* it = p > 0 ? break_iterator_over(BreakKind::word, text) : nullptr;
  while (p > 0) {
    const Segment s = segment_at(text, char_before(text, p), it);
    if (s.kind == kSpace) {
      p = s.begin;
      continue;
    }
    if (s.kind == kWord) return s.begin;
    // ICU can split punctuation into single marks: in "foo..." from 6, this walks back through 5
    // and 4 to return 3.
    std::size_t begin = s.begin;
    while (begin > 0) {
      const Segment before = segment_at(text, char_before(text, begin), it);
      if (before.kind != kOther) break;
      begin = before.begin;
    }
    return begin;
  }
  return 0;
}

std::size_t next_word_stop(std::string_view text, std::size_t from) {
  if (from >= text.size()) return text.size();
  UBreakIterator* it = break_iterator_over(BreakKind::word, text);
  const Segment s = segment_at(text, from, it);
  std::size_t p = s.end;
  // In "foo... bar" from 3, this loop reaches 6 and the next one skips the space to return 7.
  if (s.kind == kOther) {
    while (p < text.size()) {
      const Segment after = segment_at(text, p, it);
      if (after.kind != kOther) break;
      p = after.end;
    }
  }
  while (p < text.size()) {
    const Segment after = segment_at(text, p, it);
    if (after.kind != kSpace) break;
    p = after.end;
  }
  return p;
}

}  // namespace svgscene
