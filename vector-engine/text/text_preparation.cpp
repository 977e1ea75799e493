/*
 * Turns the characters of a span into the text to be shaped: collapsing white space, swapping
 * digit shapes, changing case and splitting small caps. No state is kept here; the caller's
 * last_was_space flag ties the spans of a chunk together. Apart from the delegated entity
 * decoding, the functions go byte by byte and alter ASCII only, so multi-byte UTF-8 characters
 * pass through whole.
 */
#include "vector-engine/text/text_preparation.h"

#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string span_display_text(const TextSpan& span, bool preserve, bool& last_was_space) {
  std::string out;
  out.reserve(span.text.size());
  for (char c : span.text) {
    if (preserve) {
      if (c == '\t' || c == '\n') c = ' ';
      out.push_back(c);
      // Kept up to date here too, so a collapsing span that follows knows whether a space precedes
      // it.
      last_was_space = c == ' ';
      continue;
    }
    // Leaves the flag alone, so spaces on both sides of a line feed still collapse into one.
    if (c == '\n') continue;
    if (c == '\t') c = ' ';
    if (c == ' ' && last_was_space) continue;
    out.push_back(c);
    last_was_space = c == ' ';
  }
  return out;
}

bool drop_line_end_spaces(std::string& text, bool preserve) {
  if (preserve) return true;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return !text.empty();
}

std::string substitute_digits(std::string_view text, std::int32_t style, std::vector<std::size_t>* map) {
  if (map) {
    map->clear();
    map->reserve(text.size() + 1);
  }
  std::string out;
  out.reserve(style == 1 || style == 2 ? text.size() * 2 : text.size());
  for (char c : text) {
    // For "a1b" in style 1 the map is 0, 1, 3, 4, as the digit grows to two bytes.
    if (map) map->push_back(out.size());
    if ((style == 1 || style == 2) && c >= '0' && c <= '9') {
      out.push_back(static_cast<char>(style == 1 ? 0xD9 : 0xDB));
      // The digit 3 becomes D9 A3 (U+0663) in style 1 and DB B3 (U+06F3) in style 2.
      out.push_back(static_cast<char>((style == 1 ? 0xA0 : 0xB0) + (c - '0')));
    } else {
      out.push_back(c);
    }
  }
  if (map) map->push_back(out.size());
  return out;
}

void apply_text_transform(std::string& text, std::int32_t transform) {
  if (transform != 1 && transform != 2) return;
  for (char& c : text) {
    if (transform == 1 && is_lower(c)) c = static_cast<char>(c - 'a' + 'A');
    if (transform == 2 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string decode_char_refs(std::string_view text) { return decode_xml_entities(text); }

std::vector<SmallCapsPiece> small_caps_pieces(std::string_view text) {
  std::vector<SmallCapsPiece> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool small = is_lower(text[i]);
    SmallCapsPiece piece{{}, small};
    // The first byte always matches, so no piece is empty: "aBc" gives small "A", plain "B", small
    // "C".
    while (i < text.size() && is_lower(text[i]) == small) {
      piece.text.push_back(small ? static_cast<char>(text[i] - 'a' + 'A') : text[i]);
      ++i;
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace svgscene
