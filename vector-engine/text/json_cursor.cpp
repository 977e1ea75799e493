/*
 * Walks once from left to right over a JSON text it does not own, moving one shared byte offset as
 * tokens are taken. The punctuation and word tests report a mismatch through their result alone,
 * while the string and integer reads also clear the ok flag, which nothing here sets again. A
 * caller can therefore make several reads and look at the flag afterwards.
 */
#include "vector-engine/text/json_cursor.h"

#include <limits>

#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `at`; -1 when they are not there.
long hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  long value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int digit = hex_value(text[at + k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

void JsonCursor::skip_space() {
  while (position < text.size() && is_json_space(text[position])) ++position;
}

bool JsonCursor::eat(char c) {
  skip_space();
  // White space stays consumed on a mismatch, so a following test for another character starts at
  // the same token.
  if (position >= text.size() || text[position] != c) return false;
  ++position;
  return true;
}

bool JsonCursor::eat_word(std::string_view word) {
  skip_space();
  if (text.substr(position, word.size()) != word) return false;
  position += word.size();
  return true;
}

std::string JsonCursor::read_string() {
  const std::size_t start = position;
  skip_space();
  if (position >= text.size() || text[position] != '"') {
    position = start;
    ok = false;
    return {};
  }
  ++position;
  std::string out;
  while (position < text.size()) {
    const char c = text[position++];
    if (c == '"') return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (position >= text.size()) {
      out += '\\';
      break;
    }
    const char e = text[position++];
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        const long unit = hex4(text, position);
        // The digits are not consumed, so a backslash followed by u12 gives the plain text "u12".
        if (unit < 0) {
          out += 'u';
          break;
        }
        position += 4;
        char32_t cp = static_cast<char32_t>(unit);
        // A high half is joined only with a low half right behind it: D83D and DE00 give 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. Otherwise the second escape stays unread and is decoded
        // by itself in the next round.
        if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(position, 2) == "\\u") {
          const long low = hex4(text, position + 2);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            position += 6;
          }
        }
        append_utf8(out, cp);
        break;
      }
      default: out += e; break;
    }
  }
  ok = false;
  return out;
}

std::int64_t JsonCursor::read_int() {
  const std::size_t start = position;
  skip_space();
  std::size_t end = position;
  while (end < text.size() && (text[end] == '-' || (text[end] >= '0' && text[end] <= '9'))) ++end;
  if (end == position) {
    position = start;
    ok = false;
    return 0;
  }
  std::size_t i = position;
  // The whole run is consumed, even when the digits stop early at an inner minus sign.
  position = end;
  const bool negative = text[i] == '-';
  if (negative) ++i;
  // Accumulated negatively so that the smallest value fits.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  bool clamped = false;
  for (; i < end && text[i] != '-'; ++i) {
    const int digit = text[i] - '0';
    // Tests, without overflowing, whether value * 10 - digit would pass the minimum; the division
    // rounds toward zero. After 922337203685477580 a digit 8 still fits and a 9 clamps.
    if (value < (kMin + digit) / 10) {
      clamped = true;
      break;
    }
    value = value * 10 - digit;
  }
  if (clamped) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
  // The minimum has no positive counterpart, so negating it would overflow.
  if (!negative) return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
  return value;
}

}  // namespace svgscene
