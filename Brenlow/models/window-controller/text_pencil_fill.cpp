/*
 * Turns fill text into a "#"-prefixed hex colour: the text is trimmed, the word "none" is settled
 * first, then what is left is checked one code point at a time. Text that fails a step gives no
 * value.
 */
#include "Brenlow/models/window-controller/text_pencil_fill.h"

#include <cctype>

#include "packages/utilities/foundation/extensions.h"
#include "platform/utf8.h"

namespace brenlow {

namespace {

bool is_hex_digit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F') ||
         (c >= U'\uFF10' && c <= U'\uFF19') || (c >= U'\uFF21' && c <= U'\uFF26') || (c >= U'\uFF41' && c <= U'\uFF46');
}

}  // namespace

std::optional<std::string> text_pencil_fill_hex(std::string_view fill) {
  const std::string trimmed_fill = utilities::trimmed(fill);
  std::string_view fill_hex = trimmed_fill;
  if (fill_hex.size() == 4) {
    std::string lower(fill_hex);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "none") return "#000000";
  }
  if (!fill_hex.empty() && fill_hex.front() == '#') fill_hex.remove_prefix(1);
  std::size_t pos = 0;
  std::size_t count = 0;
  char32_t c = 0;
  while (pos < fill_hex.size()) {
    if (!platform::next_code_point(fill_hex, &pos, &c) || !is_hex_digit(c)) return std::nullopt;
    ++count;
  }
  // The count is of code points, not bytes, since a full-width digit takes three bytes in UTF-8:
  // three such digits are nine bytes long yet count as 3.
  if (count != 3 && count != 6 && count != 8) return std::nullopt;
  return "#" + std::string(fill_hex);
}

}  // namespace brenlow
