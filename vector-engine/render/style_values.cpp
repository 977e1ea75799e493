/*
 * Turns attribute and style text into colours, lengths and numbers. A colour is trimmed and
 * lower-cased once, then goes by its first characters to the hex, rgb or hsl reader, or else to
 * the keyword lookup; the two function readers share one splitter for their arguments. The number
 * readers step along the text by the count of characters the leading-number reader took. No state
 * is kept between calls, and parseColor and the exact readers write `out` only once the whole text
 * is accepted.
 */
#include "vector-engine/render/style_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene::renderer {

namespace {


// Takes lower-case digits only, which is enough because parseColor lowers the text first; -1 marks
// any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The length picks the form: 3 or 4 digits give one digit per channel, 6 or 8 give two. The extra
// channel is alpha, which is 255 when left out.
bool parse_hex_color(std::string_view digits, Argb* out) {
  int v[8] = {};
  if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return false;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    v[i] = hex_digit(digits[i]);
    if (v[i] < 0) return false;
  }
  std::uint32_t r, g, b, a = 255;
  if (digits.size() <= 4) {
    // One digit stands for itself twice, d * 16 + d = d * 17: "#f80" gives 255, 136 and 0, the
    // same as "#ff8800".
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

// The arguments of a colour function: all separated by commas, or by blanks
// with the alpha after a '/'; a function the text ends in is closed there.
// Each is a number and whether it was a percentage; angles in deg, rad, grad
// or turn are turned into degrees.
struct ColorArg {
  double value = 0;
  bool percent = false;
};

// Appends to `out`, which must come in empty, because its size tells which argument is next. True
// means three or four arguments, so callers index the first three without a check.
bool read_color_args(std::string_view text, std::vector<ColorArg>* out) {
  const std::size_t open = text.find('(');
  std::size_t close = text.rfind(')');
  if (open == std::string_view::npos) return false;
  if (close == std::string_view::npos) close = text.size();
  if (close < open) return false;
  if (close < text.size() && !trim(text.substr(close + 1)).empty()) return false;
  std::string_view inner = text.substr(open + 1, close - open - 1);
  // The separators before each argument after the first: commas and slashes.
  int commas = 0, slashes = 0;
  bool comma_form = false;
  std::size_t i = 0;
  while (i < inner.size()) {
    const char c = inner[i];
    if (c == ',' || c == '/' || is_ascii_space(c)) {
      commas += c == ',';
      slashes += c == '/';
      ++i;
      continue;
    }
    if (out->empty()) {
      if (commas + slashes > 0) return false;
    } else {
      // The separators before the second argument settle the form for the rest: "1, 2, 3, .5"
      // needs exactly one comma each time, "1 2 3 / .5" none, with a single slash before the
      // fourth.
      if (out->size() == 1) comma_form = commas > 0;
      const bool alpha = out->size() == 3;
      const bool fits = comma_form ? commas == 1 && slashes == 0
                                   : commas == 0 && slashes == (alpha ? 1 : 0);
      // Arguments past the alpha are ignored, as they always were.
      if (!fits && out->size() < 4) return false;
    }
    commas = slashes = 0;
    double v = 0;
    std::size_t used = 0;
    if (!parse_leading_number(inner.substr(i), &v, &used) || used == 0) return false;
    i += used;
    std::size_t unit_end = i;
    while (unit_end < inner.size() && ((inner[unit_end] >= 'a' && inner[unit_end] <= 'z') || inner[unit_end] == '%')) {
      ++unit_end;
    }
    const std::string_view unit = inner.substr(i, unit_end - i);
    i = unit_end;
    ColorArg arg{v, unit == "%"};
    if (unit == "rad") arg.value = v * 180 / 3.14159265358979323846;
    if (unit == "grad") arg.value = v * 0.9;
    if (unit == "turn") arg.value = v * 360;
    if (!unit.empty() && unit != "%" && unit != "deg" && unit != "rad" && unit != "grad" && unit != "turn") return false;
    if (out->size() < 4) out->push_back(arg);
  }
  // Separators left over have no argument after them, so "1, 2, 3," is refused.
  if (commas + slashes > 0 && out->size() <= 4) return false;
  return out->size() >= 3;
}

// The alpha is a fraction or a percentage: .5 and 50% both give 127.5, rounded to 128. Three
// arguments mean opaque.
std::uint32_t alpha_byte(const std::vector<ColorArg>& args) {
  if (args.size() < 4) return 255;
  const double alpha = args[3].percent ? args[3].value / 100 : args[3].value;
  return static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

bool parse_rgb_function(std::string_view text, Argb* out) {
  std::vector<ColorArg> args;
  if (!read_color_args(text, &args)) return false;
  // The comma form takes numbers or percentages, never both (a bare 0 goes
  // with either).
  if (text.find(',') != std::string_view::npos) {
    // Alpha is left out of this check. "rgb(0, 50%, 100%)" passes, while "rgb(10, 50%, 0)" has
    // both kinds and is refused.
    bool percent = false, number = false;
    for (int i = 0; i < 3; ++i) {
      percent = percent || args[i].percent;
      number = number || (!args[i].percent && args[i].value != 0);
    }
    if (percent && number) return false;
  }
  std::uint32_t rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = round_channel(args[i].percent ? args[i].value / 100 * 255 : args[i].value);
  *out = (alpha_byte(args) << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  return true;
}

bool parse_hsl_function(std::string_view text, Argb* out) {
  std::vector<ColorArg> args;
  if (!read_color_args(text, &args)) return false;
  // fmod keeps the sign, so -30 stays -30 and the next line makes it 330.
  double h = std::fmod(args[0].value, 360.0);
  if (h < 0) h += 360;
  const double s = std::clamp(args[1].value / 100, 0.0, 1.0);
  const double l = std::clamp(args[2].value / 100, 0.0, 1.0);
  // `n` shifts the hue for each channel, and k counts steps of 30 degrees. For hue 120, s 1 and l
  // 0.5, a is 0.5: red (n 0) has k 4 and gives 0.5 - 0.5 = 0, green (n 8) has k 0 and gives 0.5 +
  // 0.5 = 1, blue (n 4) has k 8 and gives 0.
  auto channel = [&](double n) {
    const double k = std::fmod(n + h / 30, 12.0);
    const double a = s * std::min(l, 1 - l);
    return round_channel(255 * (l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}))));
  };
  *out = (alpha_byte(args) << 24) | (channel(0) << 16) | (channel(8) << 8) | channel(4);
  return true;
}

bool is_separator(char c) { return c == ',' || is_ascii_space(c); }

// Moves `i` past the separators at it; false at the end of the text.
bool skip_separators(std::string_view text, std::size_t& i) {
  while (i < text.size() && is_separator(text[i])) ++i;
  return i < text.size();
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
  if (lower.compare(0, 4, "rgb(") == 0 || lower.compare(0, 5, "rgba(") == 0) return parse_rgb_function(lower, out);
  if (lower.compare(0, 4, "hsl(") == 0 || lower.compare(0, 5, "hsla(") == 0) return parse_hsl_function(lower, out);
  std::uint32_t rgb = 0;
  if (!css_named_color(lower, &rgb)) return false;
  *out = 0xff000000u | rgb;
  return true;
}

double parseLength(std::string_view text, double font_size) {
  std::string s;
  s.reserve(text.size());
  // White space goes first, inside the text too, so "10 px" reads as "10px".
  for (char c : text) {
    if (!is_ascii_space(c)) s.push_back(c);
  }
  if (s.empty() || s.back() == '%') return 0;
  double v = 0;
  if (read_length(s, LengthAxis::other, LengthFrame{0, 0, font_size}, &v)) return v;
  // An unknown unit leaves the number as it is.
  return parse_leading_number(s, &v) ? v : 0;
}

double parseNumber(std::string_view text, double fallback) {
  double v = 0;
  return parse_leading_number(text, &v) ? v : fallback;
}

std::vector<double> parseNumberList(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0;
  while (skip_separators(text, i)) {
    double v = 0;
    std::size_t used = 0;
    // Both branches move `i` on, by the number's length or by one character, so the loop ends
    // whatever the text holds.
    if (parse_leading_number(text.substr(i), &v, &used) && used > 0) {
      out.push_back(v);
      i += used;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<double> parseNumberListStrict(std::string_view text) { return parse_number_list(text); }

bool parse_exact_number(std::string_view text, double* out) {
  const std::string t = trim(text);
  double v = 0;
  std::size_t used = 0;
  if (t.empty() || !parse_leading_number(t, &v, &used) || used != t.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parse_exact_number_list(std::string_view text, std::vector<double>* out) {
  // Collected apart from `out`, so that a failure halfway leaves the caller's list as it was.
  std::vector<double> numbers;
  std::size_t i = 0;
  while (skip_separators(text, i)) {
    double v = 0;
    std::size_t used = 0;
    if (!parse_leading_number(text.substr(i), &v, &used) || used == 0 || !std::isfinite(v)) return false;
    // A number may run into the sign or point of the next one ("1-2", ".5.5"),
    // never into a unit.
    numbers.push_back(v);
    i += used;
    // After the "1" of "1-2" the '-' is let through and starts the next number; the 'p' of "10px"
    // makes the whole list fail.
    if (i < text.size() && !is_separator(text[i]) && text[i] != '-' && text[i] != '+' && text[i] != '.') return false;
  }
  *out = std::move(numbers);
  return true;
}

bool hasNumberList(const Node& element, std::string_view name) {
  const Attr* attr = element.find_attr(name);
  if (attr == nullptr || !attr->has_value) return false;
  // Counts with the lenient reader, so "10px 20" passes here though parse_exact_number_list
  // refuses it.
  return parseNumberList(attr->value).size() > 1;
}

int named_color_count() { return css_named_color_count(); }

}  // namespace svgscene::renderer
