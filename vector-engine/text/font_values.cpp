/*
 * Reads CSS font values by hand into numbers and axis tags. Both parsers first compare a copy
 * without white space and in lower case against keywords. Stretch goes on with that copy, while
 * variation settings go back to the original text, because tags are case-sensitive and a quoted
 * tag may hold spaces.
 */
#include "vector-engine/text/font_values.h"

#include <array>
#include <cmath>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

struct StretchKeyword {
  std::string_view name;
  std::int32_t width_class;
  double percent;
};

// Percentages rise with the class; the nearest-class search relies on this order to settle ties.
constexpr std::array<StretchKeyword, 9> kStretchKeywords{{
    {"ultra-condensed", 1, 50},  {"extra-condensed", 2, 62.5}, {"condensed", 3, 75},
    {"semi-condensed", 4, 87.5}, {"normal", 5, 100},           {"semi-expanded", 6, 112.5},
    {"expanded", 7, 125},        {"extra-expanded", 8, 150},   {"ultra-expanded", 9, 200},
}};

constexpr std::array<std::string_view, 6> kNoSettings{"normal", "none", "initial", "inherit", "unset", "revert"};

std::string without_space_lower(std::string_view value) {
  std::string s;
  for (char c : value) {
    if (!is_ascii_space(c)) s.push_back(c);
  }
  return ascii_lower(s);
}

}  // namespace

std::string axis_tag_string(AxisTag tag) {
  if (tag == 0) return {};
  return {static_cast<char>(tag >> 24), static_cast<char>((tag >> 16) & 0xFF), static_cast<char>((tag >> 8) & 0xFF),
          static_cast<char>(tag & 0xFF)};
}

bool parse_font_stretch(std::string_view value, std::int32_t& width_class, double& percent) {
  const std::string s = without_space_lower(value);
  if (s.empty()) return false;
  for (const StretchKeyword& k : kStretchKeywords) {
    if (s == k.name) {
      width_class = k.width_class;
      percent = k.percent;
      return true;
    }
  }
  if (s.back() != '%') return false;
  double v = 0;
  std::size_t used = 0;
  // Written as !(v > 0) so that a NaN is refused along with zero and negatives.
  if (!parse_leading_number(s, &v, &used) || used == 0 || !(v > 0)) return false;
  double best = 1e18;
  std::int32_t best_class = 5;
  for (const StretchKeyword& k : kStretchKeywords) {
    const double d = std::fabs(k.percent - v);
    // Strictly less, so the first of two equal distances stays: 81.25 lies 6.25 from both 75 and
    // 87.5 and gets class 3.
    if (d < best) {
      best = d;
      best_class = k.width_class;
    }
  }
  // The percentage is kept as written, not snapped to the class: 80% gives class 3 and 80.
  percent = v;
  width_class = best_class;
  return true;
}

std::vector<FontVariation> parse_font_variation_settings(std::string_view value) {
  std::vector<FontVariation> out;
  const std::string lower = without_space_lower(value);
  if (lower.empty()) return out;
  for (std::string_view keyword : kNoSettings) {
    if (lower == keyword) return out;
  }
  const auto space = [&](std::size_t i) { return i < value.size() && is_ascii_space(value[i]); };
  std::size_t i = 0;
  while (i < value.size()) {
    while (space(i)) ++i;
    if (i >= value.size()) break;
    std::string tag;
    bool tag_ok = true;
    if (value[i] == '"' || value[i] == '\'') {
      const char quote = value[i];
      const std::size_t close = value.find(quote, i + 1);
      if (close == std::string_view::npos) {
        tag_ok = false;
        // An unclosed quote swallows the rest of the value; earlier items are kept.
        i = value.size();
      } else {
        tag = std::string(value.substr(i + 1, close - i - 1));
        i = close + 1;
      }
    } else {
      const std::size_t start = i;
      while (i < value.size() && !is_ascii_space(value[i]) && value[i] != ',') ++i;
      tag = std::string(value.substr(start, i - start));
    }
    while (space(i)) ++i;
    const std::size_t number_start = i;
    while (i < value.size() && !is_ascii_space(value[i]) && value[i] != ',') ++i;
    const std::string_view number = value.substr(number_start, i - number_start);
    while (space(i)) ++i;
    // This also guarantees progress: a stray comma gives an empty tag and an empty number, and is
    // stepped over here. The comma may be missing, as the next item starts wherever this one
    // ended.
    if (i < value.size() && value[i] == ',') ++i;

    // The item is judged after the cursor has passed it, so a bad one does not disturb those that
    // follow.
    if (!tag_ok || tag.size() != 4 || number.empty()) continue;
    bool printable = true;
    for (char c : tag) printable = printable && c >= 32 && c <= 126;
    double v = 0;
    std::size_t used = 0;
    if (!printable || !parse_leading_number(number, &v, &used) || used == 0) continue;
    const FontVariation item{make_axis_tag(tag[0], tag[1], tag[2], tag[3]), static_cast<float>(v)};
    // The first place in the order is kept: wght 400, wdth 80, wght 700 gives wght 700, wdth 80.
    bool replaced = false;
    for (FontVariation& existing : out) {
      if (existing.tag == item.tag) {
        existing.value = item.value;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(item);
  }
  return out;
}

}  // namespace svgscene
