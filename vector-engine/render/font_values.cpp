/*
 * Turns two font properties from CSS text into values. Stretch is matched against a keyword table
 * first and read as a percentage only if that fails, with the same table supplying the width
 * class. Variation settings are split at commas, and an entry that cannot be read is skipped
 * without losing the others.
 */
#include "vector-engine/render/font_values.h"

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

// Ordered from narrow to wide, which decides ties in the nearest-width search.
constexpr std::array<StretchKeyword, 9> kStretchKeywords{{
    {"ultra-condensed", 1, 50},  {"extra-condensed", 2, 62.5}, {"condensed", 3, 75},
    {"semi-condensed", 4, 87.5}, {"normal", 5, 100},           {"semi-expanded", 6, 112.5},
    {"expanded", 7, 125},        {"extra-expanded", 8, 150},   {"ultra-expanded", 9, 200},
}};

}  // namespace

bool parse_font_stretch(std::string_view text, std::int32_t& width_class, double& percent) {
  std::string s;
  for (char c : text) {
    if (!is_ascii_space(c)) s.push_back(c);
  }
  s = ascii_lower(s);
  for (const StretchKeyword& k : kStretchKeywords) {
    if (s == k.name) {
      width_class = k.width_class;
      percent = k.percent;
      return true;
    }
  }
  if (s.size() < 2 || s.back() != '%') return false;
  double v = 0;
  std::size_t used = 0;
  // The number must run right up to the percent sign, so "75x%" is refused. The outputs are
  // written only after this check.
  if (!parse_leading_number(s, &v, &used) || used != s.size() - 1 || !(v > 0) || !std::isfinite(v)) return false;
  const StretchKeyword* nearest = &kStretchKeywords[0];
  for (const StretchKeyword& k : kStretchKeywords) {
    // The strict comparison keeps the narrower entry on a tie: 106.25 gives class 5. For 80 the
    // nearest is 75, so the class is 3 while the percentage stays 80.
    if (std::fabs(k.percent - v) < std::fabs(nearest->percent - v)) nearest = &k;
  }
  percent = v;
  width_class = nearest->width_class;
  return true;
}

std::vector<FontVariation> parse_font_variation_settings(std::string_view text) {
  std::vector<FontVariation> out;
  const std::string lower = trim_lower(text);
  if (lower == "normal" || lower == "none" || lower == "initial" || lower == "inherit" || lower == "unset") {
    return out;
  }
  std::size_t start = 0;
  // A missing comma puts the end at text.size(), so the next start exceeds it and the loop stops
  // after the last entry.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string entry = trim(text.substr(start, comma - start));
    start = comma + 1;
    // Six characters are the quote, four tag letters and the closing quote, so the fixed indexes
    // below stay in range.
    if (entry.size() < 6) continue;
    const char quote = entry[0];
    if ((quote != '"' && quote != '\'') || entry[5] != quote) continue;
    double v = 0;
    if (!parse_leading_number(std::string_view(entry).substr(6), &v)) continue;
    // The tag comes from the original text, not the lowered copy, so its case survives. Repeated
    // tags are all kept, in order.
    out.push_back({entry.substr(1, 4), v});
  }
  return out;
}

}  // namespace svgscene
