/*
 * Converts between colour text and red, green and blue channels. normalize_color_hex is the
 * lenient reader: it passes on text it does not know, and parse_hex_rgb builds on it to return a
 * colour for any input. parse_color and normalize_hex_color are stricter and report refusal, the
 * first with nullopt and the second with an empty string. Keywords are known to parse_color alone,
 * through css_named_color and its sorted table. rgb_hex and rgb_hex_upper go the other way, from
 * channels to text.
 */
#include "vector-engine/scene/colour_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// Lower case, so writers that promise upper case convert the letters afterwards.
constexpr char kHexDigits[] = "0123456789abcdef";

// The colour is packed with red in the highest of three bytes: coral, 0xff7f50, is 255, 127, 80.
struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// The CSS Color 4 keywords, sorted by name for binary search.
constexpr std::array<NamedColor, 148> kNamedColors{{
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
    {"powderblue", 0xb0e0e6},     {"purple", 0x800080},           {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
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


// Gives 0 to 15, or -1 for a byte that is no hex digit; callers use the sign as the test.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True for an empty view, so callers check the length of the text first.
bool all_hex(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; });
}

// Writes two digits, high half first: 250 is 15 and 10, so "fa". Bits above the low eight are
// dropped, so callers limit the value to 0 to 255 beforehand.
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
  // Stops after the third run, so an alpha is not read: "rgba(300, 20, 5, 0.5)" gives 255, 20, 5.
  while (count < 3 && i < lower.size()) {
    char c = lower[i];
    if (c == ')') break;
    if (c < '0' || c > '9') {
      ++i;
      continue;
    }
    long long value = 0;
    for (; i < lower.size() && lower[i] >= '0' && lower[i] <= '9'; ++i) {
      // The cap keeps a long run of digits from overflowing, while the loop still consumes the
      // whole run so that its tail is not taken for the next channel.
      value = std::min(value * 10 + (lower[i] - '0'), 1000000LL);
    }
    channels[count++] = static_cast<int>(std::min(value, 255LL));
  }
  return count == 3;
}

// "rgb(" or "rgba(" then three runs of digits, each after optional white
// space, the second and third after a ',' (white space around it allowed).
std::optional<RGB> read_rgb_integers(std::string_view lower) {
  // The caller has checked for "rgb", so the bracket is expected at 3, or at 4 after an "a".
  std::size_t i = lower.size() > 3 && lower[3] == 'a' ? 4 : 3;
  if (i >= lower.size() || lower[i] != '(') return std::nullopt;
  ++i;
  double channels[3] = {};
  auto skip_space = [&] {
    while (i < lower.size() && is_ascii_space(lower[i])) ++i;
  };
  for (int k = 0; k < 3; ++k) {
    skip_space();
    if (k > 0) {
      if (i >= lower.size() || lower[i] != ',') return std::nullopt;
      ++i;
      skip_space();
    }
    // A sign, a point or a missing number ends the reading here with no colour.
    if (i >= lower.size() || lower[i] < '0' || lower[i] > '9') return std::nullopt;
    double value = 0;
    // Runs too long for any channel saturate instead of overflowing.
    for (; i < lower.size() && lower[i] >= '0' && lower[i] <= '9'; ++i) value = std::min(value * 10 + (lower[i] - '0'), 1e9);
    channels[k] = value;
  }
  // What follows the third run is not looked at, so an alpha is accepted and ignored. Channels
  // above 255 are kept: "rgb(300,0,0)" gives a red of 300, which rgb_hex would limit when writing.
  return RGB{channels[0], channels[1], channels[2]};
}

}  // namespace

// The result is "#rrggbb" in lower case for hex and rgb input; other text comes back trimmed but
// otherwise unchanged, so a caller cannot count on a leading '#'.
std::string normalize_color_hex(std::string_view text) {
  const std::string t = trim(text);
  if (t.size() == 4 && t[0] == '#' && all_hex(std::string_view(t).substr(1))) {
    std::string out = "#";
    for (std::size_t i = 1; i < 4; ++i) {
      // Going through the digit's value also lowers its case: "#0AF" becomes "#00aaff".
      char c = kHexDigits[hex_value(t[i])];
      out += c;
      out += c;
    }
    return out;
  }
  if (t.size() == 7 && t[0] == '#' && all_hex(std::string_view(t).substr(1))) return ascii_lower(t);
  const std::string lower = ascii_lower(t);
  int channels[3] = {};
  // Text that starts with "rgb" but has fewer than three numbers falls through and is returned as
  // it stands.
  if (lower.starts_with("rgb") && read_rgb_function(lower, channels)) {
    std::string out = "#";
    for (int c : channels) append_byte_hex(out, c);
    return out;
  }
  // Empty or blank input counts as black.
  return t.empty() ? "#000000" : t;
}

// Reads two digits each at 1, 3 and 5 of the normalized text: "#0af" becomes "#00aaff" and gives
// 0, 170, 255.
RGB parse_hex_rgb(std::string_view text) {
  const std::string hex = normalize_color_hex(text);
  auto channel = [&](std::size_t at) {
    int value = 0;
    // Stops at the end of the text or at the first byte that is no hex digit, so a channel without
    // digits is 0.
    for (std::size_t i = at; i < hex.size() && i < at + 2 && hex_value(hex[i]) >= 0; ++i) {
      value = value * 16 + hex_value(hex[i]);
    }
    return static_cast<double>(value);
  };
  return {channel(1), channel(3), channel(5)};
}

// Rounds halves up and limits each channel to a byte: 127.5 becomes 128, written "80"; -3 gives
// "00" and 300 gives "ff".
std::string rgb_hex(double r, double g, double b) {
  std::string out = "#";
  for (double v : {r, g, b}) {
    int byte = 0;
    // NaN would pass through the clamp and has no integer value, so it is written as 0.
    if (!std::isnan(v)) {
      double whole = std::floor(v);
      if (v - whole >= 0.5) whole += 1;
      // The clamp comes before the cast, because converting a double outside the range of int is
      // undefined.
      byte = static_cast<int>(std::clamp(whole, 0.0, 255.0));
    }
    append_byte_hex(out, byte);
  }
  return out;
}

std::string rgb_hex_upper(const RGB& colour) {
  std::string out = rgb_hex(colour.red, colour.green, colour.blue);
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<RGB> parse_color(std::string_view text) {
  const std::string t = trim_lower(text);
  // Refusing empty text first is also what allows `t[0]` to be read below.
  if (t.empty() || t == "none" || t.starts_with("url(")) return std::nullopt;
  if (t[0] == '#' && (t.size() == 4 || t.size() == 7) && all_hex(std::string_view(t).substr(1))) {
    const std::size_t width = t.size() == 4 ? 1 : 2;
    double channels[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
      int value = 0;
      // For "#rrggbb" the second channel, k = 1, reads the digits at 3 and 4; for "#rgb" it reads
      // the one at 2.
      for (std::size_t j = 0; j < width; ++j) value = value * 16 + hex_value(t[1 + k * width + j]);
      // Multiplying by 17 doubles a single digit: "a" is 10 and becomes 170, which is 0xaa.
      channels[k] = width == 1 ? value * 17 : value;
    }
    return RGB{channels[0], channels[1], channels[2]};
  }
  if (t.starts_with("rgb")) {
    // A form this reader refuses goes on to the keyword lookup, which has no name starting with
    // "rgb", so the answer is nullopt.
    if (std::optional<RGB> rgb = read_rgb_integers(t)) return rgb;
  }
  // Answered before the lookup because the table has no such entry; unlike "none", it counts as a
  // colour.
  if (t == "transparent") return RGB{};
  std::uint32_t rgb = 0;
  if (!css_named_color(t, &rgb)) return std::nullopt;
  // Red needs no mask, as the table's values have nothing above their 24 bits.
  return RGB{static_cast<double>(rgb >> 16), static_cast<double>((rgb >> 8) & 0xff), static_cast<double>(rgb & 0xff)};
}

// Accepts three or six hex digits, or "rgb(...)" with exactly three whole numbers, and returns
// "#RRGGBB" in upper case. Keywords and "rgba(" give an empty string.
std::string normalize_hex_color(std::string_view text) {
  const std::string t = trim(text);
  std::string out;
  if ((t.size() == 4 || t.size() == 7) && t[0] == '#' && all_hex(std::string_view(t).substr(1))) {
    out = "#";
    // Three-digit text has each digit written twice, six-digit text once: "#0af" becomes "#00aaff"
    // here and "#00AAFF" below.
    for (std::size_t i = 1; i < t.size(); ++i) out.append(t.size() == 4 ? 2 : 1, t[i]);
  } else if (t.size() >= 10 && (t[0] == 'r' || t[0] == 'R')) {
    // Ten bytes is the length of the shortest form that can pass, "rgb(0,0,0)".
    const std::string lower = ascii_lower(t);
    if (!lower.starts_with("rgb(") || lower.back() != ')') return {};
    // Leaves out the four bytes of "rgb(" and the closing bracket: of the ten bytes of
    // "rgb(0,0,0)", the five of "0,0,0" remain.
    const std::string_view inner = std::string_view(lower).substr(4, lower.size() - 5);
    int channels[3] = {};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = inner.find(',', start);
      const std::string piece = trim(inner.substr(start, comma == std::string_view::npos ? inner.npos : comma - start));
      // The count is tested before a fourth piece could be written past the end of `channels`. An
      // empty piece, as in "1,,2" or after a trailing comma, is refused too.
      if (piece.empty() || count == 3 ||
          !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
      }
      long long value = 0;
      // Limiting at each digit prevents overflow and gives the same result as limiting at the end:
      // 300 goes 3, 30, 255.
      for (char c : piece) value = std::min(value * 10 + (c - '0'), 255LL);
      channels[count++] = static_cast<int>(value);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    // One or two numbers are not enough.
    if (count != 3) return {};
    out = "#";
    for (int c : channels) append_byte_hex(out, c);
  } else {
    return {};
  }
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The name has to come trimmed and in lower case, as the comparison is exact. `rgb` is written
// only when the name is found.
bool css_named_color(std::string_view lower, std::uint32_t* rgb) {
  auto it = std::lower_bound(kNamedColors.begin(), kNamedColors.end(), lower,
                             [](const NamedColor& c, std::string_view key) { return c.name < key; });
  // The search gives the first name not below the key, which may be a different one: "redd" lands
  // on "rosybrown", so equality is checked.
  if (it == kNamedColors.end() || it->name != lower) return false;
  *rgb = it->rgb;
  return true;
}

// Counts table entries, so two spellings of one colour, such as "gray" and "grey", count as two.
int css_named_color_count() { return static_cast<int>(kNamedColors.size()); }

}  // namespace svgscene
