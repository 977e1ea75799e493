#include "vector-engine/text/text_preparation.h"

#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of a numeric reference name ("#65", "#x41"), or 0 when the
// name is not one or names no Unicode scalar value.
char32_t numeric_reference(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  std::uint32_t value = 0;
  for (char c : digits) {
    const int d = hex ? hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    if (value > 0x10FFFF) return 0;
  }
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  return value;
}

}  // namespace

std::string span_display_text(const TextSpan& span, bool preserve, bool& last_was_space) {
  std::string out;
  out.reserve(span.text.size());
  for (char c : span.text) {
    if (preserve) {
      if (c == '\t' || c == '\n') c = ' ';
      out.push_back(c);
      last_was_space = c == ' ';
      continue;
    }
    if (c == '\n') continue;
    if (c == '\t') c = ' ';
    if (c == ' ' && last_was_space) continue;
    out.push_back(c);
    last_was_space = c == ' ';
  }
  return out;
}

std::string substitute_digits(std::string_view text, std::int32_t style, std::vector<std::size_t>* map) {
  if (map) {
    map->clear();
    map->reserve(text.size() + 1);
  }
  std::string out;
  out.reserve(style == 1 || style == 2 ? text.size() * 2 : text.size());
  for (char c : text) {
    if (map) map->push_back(out.size());
    if ((style == 1 || style == 2) && c >= '0' && c <= '9') {
      out.push_back(static_cast<char>(style == 1 ? 0xD9 : 0xDB));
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

std::string decode_char_refs(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    // The ';' must come within 12 bytes: a name of at most 11.
    const std::size_t found = text.substr(i + 1, 12).find(';');
    const std::size_t semi = found == std::string_view::npos ? found : i + 1 + found;
    if (semi == std::string_view::npos) {
      out.push_back(text[i++]);
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    if (name == "lt") {
      out.push_back('<');
    } else if (name == "gt") {
      out.push_back('>');
    } else if (name == "amp") {
      out.push_back('&');
    } else if (name == "quot") {
      out.push_back('"');
    } else if (name == "apos") {
      out.push_back('\'');
    } else if (const char32_t cp = numeric_reference(name); cp != 0) {
      append_utf8(out, cp);
    } else {
      out.push_back(text[i++]);
      continue;
    }
    i = semi + 1;
  }
  return out;
}

std::vector<SmallCapsPiece> small_caps_pieces(std::string_view text) {
  std::vector<SmallCapsPiece> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool small = is_lower(text[i]);
    SmallCapsPiece piece{{}, small};
    while (i < text.size() && is_lower(text[i]) == small) {
      piece.text.push_back(small ? static_cast<char>(text[i] - 'a' + 'A') : text[i]);
      ++i;
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace svgscene
