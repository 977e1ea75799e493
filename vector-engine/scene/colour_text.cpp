#include "vector-engine/scene/colour_text.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool all_hex(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; });
}

void append_byte_hex(std::string& out, int value) {
  out += kHexDigits[(value >> 4) & 15];
  out += kHexDigits[value & 15];
}

// Up to three runs of decimal digits after the first '(', other bytes skipped;
// a ')' between runs ends the reading.
bool read_rgb_function(std::string_view lower, int channels[3]) {
  std::size_t open = lower.find('(');
  if (open == std::string_view::npos || open + 1 >= lower.size()) return false;
  int count = 0;
  std::size_t i = open + 1;
  while (count < 3 && i < lower.size()) {
    char c = lower[i];
    if (c == ')') break;
    if (c < '0' || c > '9') {
      ++i;
      continue;
    }
    long long value = 0;
    for (; i < lower.size() && lower[i] >= '0' && lower[i] <= '9'; ++i) {
      value = std::min(value * 10 + (lower[i] - '0'), 1000000LL);
    }
    channels[count++] = static_cast<int>(std::min(value, 255LL));
  }
  return count == 3;
}

}  // namespace

std::string normalize_color_hex(std::string_view text) {
  const std::string t = trim(text);
  if (t.size() == 4 && t[0] == '#' && all_hex(std::string_view(t).substr(1))) {
    std::string out = "#";
    for (std::size_t i = 1; i < 4; ++i) {
      char c = kHexDigits[hex_value(t[i])];
      out += c;
      out += c;
    }
    return out;
  }
  if (t.size() == 7 && t[0] == '#' && all_hex(std::string_view(t).substr(1))) return ascii_lower(t);
  const std::string lower = ascii_lower(t);
  int channels[3] = {};
  if (lower.starts_with("rgb") && read_rgb_function(lower, channels)) {
    std::string out = "#";
    for (int c : channels) append_byte_hex(out, c);
    return out;
  }
  return t.empty() ? "#000000" : t;
}

Rgb parse_hex_rgb(std::string_view text) {
  const std::string hex = normalize_color_hex(text);
  auto channel = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < hex.size() && i < at + 2 && hex_value(hex[i]) >= 0; ++i) {
      value = value * 16 + hex_value(hex[i]);
    }
    return static_cast<double>(value);
  };
  return {channel(1), channel(3), channel(5)};
}

std::string rgb_hex(double r, double g, double b) {
  std::string out = "#";
  for (double v : {r, g, b}) {
    int byte = 0;
    if (!std::isnan(v)) {
      double whole = std::floor(v);
      if (v - whole >= 0.5) whole += 1;
      byte = static_cast<int>(std::clamp(whole, 0.0, 255.0));
    }
    append_byte_hex(out, byte);
  }
  return out;
}

}  // namespace svgscene
