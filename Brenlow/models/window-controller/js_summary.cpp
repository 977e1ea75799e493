#include "Brenlow/models/window-controller/js_summary.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// At most `count` characters, never cutting a UTF-8 sequence.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; pos < text.size() && n < count; ++n) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return text.substr(0, pos);
}

}  // namespace

std::string js_summary(std::string_view script) {
  std::string_view whole = trimmed(script);
  std::string_view head = trimmed(whole.substr(0, whole.find_first_of("(\n\r")));
  if (head.empty()) return std::string(first_characters(whole, 40));
  return std::string(first_characters(head, 80));
}
