/*
 * Converts between colour texts and numbers along two separate paths. The strict readers go
 * through `hex_number`, which rejects a text with any stray character, and then report failure or
 * fall back to a fixed colour. `colorFromHex` goes through `scan_hex`, which keeps the digits
 * before the first stray character. The text "#12G" is therefore black in `rgbFromHex`, while
 * `colorFromHex` reads 0x12 and gives red 0, green 1/15 and blue 2/15.
 */
#include "Brenlow/models/controls/paint_hex.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

// Returns the digit's value, or -1 for any other character, which callers must test before
// shifting it in.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text as one hexadecimal number that fits 64 bits.
std::optional<std::uint64_t> hex_number(std::string_view s) {
  // Sixteen digits of four bits fill 64 exactly, so the shift below cannot push a digit out. An
  // empty text is refused and not read as zero.
  if (s.empty() || s.size() > 16) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    n = n << 4 | static_cast<std::uint64_t>(d);
  }
  return n;
}

std::optional<std::uint32_t> six_digit_colour(std::string_view text) {
  const std::string t = utilities::trimmed(text);
  // The view points into `t`, so `t` has to stay alive while `s` is used.
  std::string_view s = t;
  // Only one sign is dropped. In "##12345" the second one remains, the length is then six, and
  // `hex_number` rejects it.
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  std::optional<std::uint64_t> n = hex_number(s);
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

}  // namespace

std::optional<std::string> normalized_hex_color(std::string_view text) {
  const std::string t = utilities::trimmed(text);
  std::string_view s = t;
  // The length is tested first, which keeps `front` and `substr` within the text.
  if (s.size() != 7 || s.front() != '#' || !hex_number(s.substr(1))) return std::nullopt;
  return std::string(s);
}

// Nothing is trimmed here, so a blank before or after the digits makes the answer false.
bool isHexColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return false;
  return hex_number(text).has_value();
}

std::uint32_t hex_to_rgb_default_black(std::string_view text) { return six_digit_colour(text).value_or(0x000000); }

std::uint32_t hex_to_rgb_default_white(std::string_view text) { return six_digit_colour(text).value_or(0xFFFFFF); }

WexoRgb rgbFromHex(std::string_view text) {
  const std::string t = utilities::trimmed(text);
  std::string_view s = t;
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  std::optional<std::uint64_t> n = hex_number(s);
  if (!n) return {};
  // Dividing by 15 makes a full digit exactly 1: "F80" gives 1, 8/15 and 0.
  if (s.size() == 3) {
    return {static_cast<double>((*n >> 8) & 0xF) / 15, static_cast<double>((*n >> 4) & 0xF) / 15,
            static_cast<double>(*n & 0xF) / 15};
  }
  // Eight digits lose their last two, so "FF800040" is read as FF8000.
  const std::uint64_t rgb = s.size() == 8 ? *n >> 8 : *n & 0xFFFFFF;
  return {static_cast<double>((rgb >> 16) & 0xFF) / 255, static_cast<double>((rgb >> 8) & 0xFF) / 255,
          static_cast<double>(rgb & 0xFF) / 255};
}

namespace {

// Returns a narrower view of the caller's text without copying. Line breaks are not removed.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Only `text` is folded, so `word` must be given in lower case. The cast matters because `tolower`
// is undefined for negative character values.
bool equals_folded(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

// The leading hexadecimal number as the system scanner reads it; a run
// too long for 64 bits saturates.
std::uint64_t scan_hex(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // The prefix is skipped only if a digit follows it. Otherwise the scan reads the 0, stops at the
  // x and returns 0.
  if (text.size() - i >= 3 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
    i += 2;
  }
  std::uint64_t value = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    const std::uint64_t digit = std::isdigit(c) ? c - '0' : c - 'a' + 10;
    // Tested before the shift, while the top four bits can still be seen. The saturated value has
    // all bits set, so an overlong run of digits shows as white.
    if (value > (UINT64_MAX >> 4)) return UINT64_MAX;
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace

WexoDisplayColor colorFromHex(std::string_view text) {
  std::string_view s = trim_blanks(text);
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.empty() || equals_folded(s, "none")) return {0, 0, 0, 0};
  if (equals_folded(s, "mixed")) return {0.85, 0.85, 0.85, 1};
  const std::uint64_t v = scan_hex(s);
  // The length counts characters after the sign, not digits scanned. "FF800040" gives 1, 128/255
  // and 0, opaque.
  if (s.size() == 8) {
    return {static_cast<double>((v >> 24) & 0xFF) / 255, static_cast<double>((v >> 16) & 0xFF) / 255,
            static_cast<double>((v >> 8) & 0xFF) / 255, 1};
  }
  if (s.size() == 3) {
    return {static_cast<double>((v >> 8) & 0xF) / 15, static_cast<double>((v >> 4) & 0xF) / 15,
            static_cast<double>(v & 0xF) / 15, 1};
  }
  return {static_cast<double>((v >> 16) & 0xFF) / 255, static_cast<double>((v >> 8) & 0xFF) / 255,
          static_cast<double>(v & 0xFF) / 255, 1};
}

// The number sign is not dropped here, and an empty text gives false.
bool paintIsNone(std::string_view text) {
  const std::string_view s = trim_blanks(text);
  return equals_folded(s, "none") || equals_folded(s, "transparent");
}

std::string hex_of_rgb(std::uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  // Starts at the highest of six digits and always writes all six, so 0xFF becomes "#0000FF".
  for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(rgb >> shift) & 0xF];
  return text;
}

}  // namespace brenlow
