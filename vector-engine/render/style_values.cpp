#include "vector-engine/render/style_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene::renderer {

namespace {


int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool parse_hex_color(std::string_view digits, Argb* out) {
  int v[8] = {};
  if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return false;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    v[i] = hex_digit(digits[i]);
    if (v[i] < 0) return false;
  }
  std::uint32_t r, g, b, a = 255;
  if (digits.size() <= 4) {
    r = v[0] * 17u;
    g = v[1] * 17u;
    b = v[2] * 17u;
    if (digits.size() == 4) a = v[3] * 17u;
  } else {
    r = v[0] * 16u + v[1];
    g = v[2] * 16u + v[3];
    b = v[4] * 16u + v[5];
    if (digits.size() == 8) a = v[6] * 16u + v[7];
  }
  *out = (a << 24) | (r << 16) | (g << 8) | b;
  return true;
}

std::uint32_t round_channel(double v) {
  v = std::clamp(v, 0.0, 255.0);
  return static_cast<std::uint32_t>(std::lround(v));
}

bool parse_rgb_function(std::string_view text, Argb* out) {
  const std::size_t open = text.find('(');
  const std::size_t close = text.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  std::string_view inner = text.substr(open + 1, close - open - 1);
  double values[4] = {0, 0, 0, 1};
  bool percent[4] = {false, false, false, false};
  int parts = 0;
  std::size_t start = 0;
  while (start <= inner.size()) {
    std::size_t comma = inner.find(',', start);
    if (comma == std::string_view::npos) comma = inner.size();
    if (parts < 4) {
      const std::string part = trim(inner.substr(start, comma - start));
      double v = 0;
      if (!parse_leading_number(part, &v)) v = 0;
      values[parts] = v;
      percent[parts] = !part.empty() && part.back() == '%';
    }
    ++parts;
    start = comma + 1;
  }
  if (parts < 3) return false;
  std::uint32_t rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = round_channel(percent[i] ? values[i] / 100 * 255 : values[i]);
  std::uint32_t a = 255;
  if (parts >= 4) {
    double alpha = percent[3] ? values[3] / 100 : values[3];
    a = static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  }
  *out = (a << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  return true;
}

bool is_separator(char c) { return c == ',' || is_ascii_space(c); }

std::vector<double> read_number_list(std::string_view text, bool skip_junk) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    double v = 0;
    std::size_t used = 0;
    if (parse_leading_number(text.substr(i), &v, &used) && used > 0) {
      out.push_back(v);
      i += used;
    } else if (skip_junk) {
      ++i;
    } else {
      break;
    }
  }
  return out;
}

}  // namespace

bool parseColor(std::string_view text, Argb* out) {
  const std::string lower = trim_lower(text);
  if (lower.empty()) return false;
  if (lower == "transparent") {
    *out = 0;
    return true;
  }
  if (lower[0] == '#') return parse_hex_color(std::string_view(lower).substr(1), out);
  if (lower.compare(0, 3, "rgb") == 0) return parse_rgb_function(lower, out);
  std::uint32_t rgb = 0;
  if (!css_named_color(lower, &rgb)) return false;
  *out = 0xff000000u | rgb;
  return true;
}

double parseLength(std::string_view text, double font_size) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (!is_ascii_space(c)) s.push_back(c);
  }
  s = ascii_lower(s);
  if (s.empty() || s.back() == '%') return 0;
  double v = 0;
  if (!parse_leading_number(s, &v)) v = 0;
  auto ends = [&](std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (ends("pt")) return v * 96.0 / 72.0;
  if (ends("pc")) return v * 16.0;
  if (ends("in")) return v * 96.0;
  if (ends("cm")) return v * 96.0 / 2.54;
  if (ends("mm")) return v * 96.0 / 25.4;
  if (ends("em")) return v * font_size;
  if (ends("ex")) return v * font_size * 0.5;
  return v;
}

double parseNumber(std::string_view text, double fallback) {
  double v = 0;
  return parse_leading_number(text, &v) ? v : fallback;
}

std::vector<double> parseNumberList(std::string_view text) { return read_number_list(text, true); }

std::vector<double> parseNumberListStrict(std::string_view text) { return read_number_list(text, false); }

bool hasNumberList(const Node& element, std::string_view name) {
  const Attr* attr = element.find_attr(name);
  if (attr == nullptr || !attr->has_value) return false;
  return parseNumberList(attr->value).size() > 1;
}

int named_color_count() { return css_named_color_count(); }

}  // namespace svgscene::renderer
