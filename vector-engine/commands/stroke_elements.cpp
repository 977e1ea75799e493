/*
 * Turns loosely given stroke settings into usable ones and builds a path element from them.
 * pencil_stroke_style should come first, since stroke_path_element writes the resolved values
 * without checking them; apply_attr_pairs can then override single attributes of an element.
 */
#include "vector-engine/commands/stroke_elements.h"

#include <algorithm>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// Zero falls back to 1, and so does NaN, since it fails the comparisons: 0.4 stays 0.4, while 0
// and 1.5 give 1.
double unit_opacity(double value) { return value > 0 && value <= 1 ? value : 1; }

}  // namespace

bool is_no_paint(std::string_view paint) {
  const std::string text = trim_lower(paint);
  return text.empty() || text == "none" || text == "transparent";
}

ResolvedStroke pencil_stroke_style(const StrokeStyle& style) {
  ResolvedStroke out;
  if (!is_no_paint(style.paint)) {
    out.paint = style.paint;
  } else if (!is_no_paint(style.alternate_paint)) {
    out.paint = style.alternate_paint;
  } else {
    out.paint = "#000000";
  }
  out.width = style.width > 0 ? style.width : 1;
  out.stroke_opacity = unit_opacity(style.stroke_opacity);
  out.opacity = unit_opacity(style.opacity);
  return out;
}

Node stroke_path_element(std::string id, std::string d, const ResolvedStroke& style) {
  return make_element("path", {{"id", std::move(id)},
                               {"d", std::move(d)},
                               {"fill", "none"},
                               {"stroke", style.paint},
                               {"stroke-width", format_plain_number(style.width)},
                               {"stroke-opacity", format_plain_number(style.stroke_opacity)},
                               {"stroke-linecap", "round"},
                               {"stroke-linejoin", "round"},
                               {"opacity", format_plain_number(style.opacity)},
                               {"style", "pointer-events:inherit"}});
}

void apply_attr_pairs(Node& element, const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& pair : pairs) {
    // The search runs anew for each pair, so a name given twice ends with its later value, even
    // when the first of the two was appended. Only the first matching attribute is changed.
    auto it = std::find_if(element.attrs.begin(), element.attrs.end(),
                           [&pair](const Attr& a) { return a.qname == pair.first; });
    if (it == element.attrs.end()) {
      element.attrs.push_back(make_attr(pair.first, pair.second));
    } else {
      it->value = pair.second;
      it->has_value = true;
      it->dirty = true;
    }
  }
}

}  // namespace svgscene
