/*
 * Walks UTF-8 so that malformed bytes count as one-byte characters, and counts UTF-16 units over
 * that same walk.
 */
#include "vector-engine/text/utf8_text.h"

#include <algorithm>

namespace svgscene {

std::size_t utf8_char_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  if (lead >= 0xC0 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF7) length = 4;
  // The end is checked first, so the loop never reads past the text.
  if (length == 1 || pos + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

std::size_t utf16_units(std::string_view text, std::size_t from, std::size_t to) {
  to = std::min(to, text.size());
  std::size_t units = 0;
  for (std::size_t p = from; p < to;) {
    const std::size_t length = utf8_char_length(text, p);
    // Characters of one, two and four bytes give 1 + 1 + 2 = 4 units; with `to` at 6 they give 2.
    if (p + length > to) break;
    units += length == 4 ? 2 : 1;
    p += length;
  }
  return units;
}

}  // namespace svgscene
