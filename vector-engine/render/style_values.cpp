#include "vector-engine/render/style_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene::renderer {

namespace {

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// CSS Color Level 3 keywords, sorted by name for binary search.
constexpr std::array<NamedColor, 147> kNamedColors{{
    {"aliceblue", 0xf0f8ff},      {"antiquewhite", 0xfaebd7},     {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},     {"azure", 0xf0ffff},            {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},         {"black", 0x000000},            {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},           {"blueviolet", 0x8a2be2},       {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},      {"cadetblue", 0x5f9ea0},        {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},      {"coral", 0xff7f50},            {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},       {"crimson", 0xdc143c},          {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},       {"darkcyan", 0x008b8b},         {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},       {"darkgreen", 0x006400},        {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},      {"darkmagenta", 0x8b008b},      {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},     {"darkorchid", 0x9932cc},       {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},     {"darkseagreen", 0x8fbc8f},     {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},  {"darkslategrey", 0x2f4f4f},    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},     {"deeppink", 0xff1493},         {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},        {"dimgrey", 0x696969},          {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},      {"floralwhite", 0xfffaf0},      {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},        {"gainsboro", 0xdcdcdc},        {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},           {"goldenrod", 0xdaa520},        {"gray", 0x808080},
    {"green", 0x008000},          {"greenyellow", 0xadff2f},      {"grey", 0x808080},
    {"honeydew", 0xf0fff0},       {"hotpink", 0xff69b4},          {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},         {"ivory", 0xfffff0},            {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},       {"lavenderblush", 0xfff0f5},    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},   {"lightblue", 0xadd8e6},        {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},      {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},     {"lightgrey", 0xd3d3d3},        {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},    {"lightseagreen", 0x20b2aa},    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},   {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},    {"lime", 0x00ff00},             {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},          {"magenta", 0xff00ff},          {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd},     {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},   {"mediumseagreen", 0x3cb371},   {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},   {"mintcream", 0xf5fffa},        {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},       {"navajowhite", 0xffdead},      {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},        {"olive", 0x808000},            {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},         {"orangered", 0xff4500},        {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},  {"palegreen", 0x98fb98},        {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},  {"papayawhip", 0xffefd5},       {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},           {"pink", 0xffc0cb},             {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},     {"purple", 0x800080},           {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},      {"royalblue", 0x4169e1},        {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},         {"sandybrown", 0xf4a460},       {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},       {"sienna", 0xa0522d},           {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},        {"slateblue", 0x6a5acd},        {"slategray", 0x708090},
    {"slategrey", 0x708090},      {"snow", 0xfffafa},             {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},      {"tan", 0xd2b48c},              {"teal", 0x008080},
    {"thistle", 0xd8bfd8},        {"tomato", 0xff6347},           {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},         {"wheat", 0xf5deb3},            {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},     {"yellow", 0xffff00},           {"yellowgreen", 0x9acd32},
}};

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
  auto it = std::lower_bound(kNamedColors.begin(), kNamedColors.end(), lower,
                             [](const NamedColor& c, const std::string& key) { return c.name < key; });
  if (it == kNamedColors.end() || it->name != lower) return false;
  *out = 0xff000000u | it->rgb;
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

int named_color_count() { return static_cast<int>(kNamedColors.size()); }

}  // namespace svgscene::renderer
