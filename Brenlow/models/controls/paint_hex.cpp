#include "Brenlow/models/controls/paint_hex.h"

#include <optional>
#include <string>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text as one hexadecimal number that fits 64 bits.
std::optional<std::uint64_t> hex_number(std::string_view s) {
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
  std::string_view s = t;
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
  if (s.size() != 7 || s.front() != '#' || !hex_number(s.substr(1))) return std::nullopt;
  return std::string(s);
}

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
  if (s.size() == 3) {
    return {static_cast<double>((*n >> 8) & 0xF) / 15, static_cast<double>((*n >> 4) & 0xF) / 15,
            static_cast<double>(*n & 0xF) / 15};
  }
  const std::uint64_t rgb = s.size() == 8 ? *n >> 8 : *n & 0xFFFFFF;
  return {static_cast<double>((rgb >> 16) & 0xFF) / 255, static_cast<double>((rgb >> 8) & 0xFF) / 255,
          static_cast<double>(rgb & 0xFF) / 255};
}

std::string hex_of_rgb(std::uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(rgb >> shift) & 0xF];
  return text;
}

}  // namespace brenlow
