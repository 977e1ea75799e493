/*
 * Turns an attribute name into the label of its undo step. attr_undo_label first cleans the name
 * and looks it up in a fixed table; a name not listed there is made into a title from its own
 * words. The result is never empty, as "Change" stands in where nothing is left.
 */
#include "vector-engine/scene/attribute_labels.h"

#include <array>
#include <utility>

namespace svgscene {

namespace {

// Keys must be in lower case, since the name is lowered before the search. The number must grow
// with the entries, or the table does not compile.
constexpr std::array<std::pair<std::string_view, std::string_view>, 57> kLabels{{
    {"fill", "Fill Color"},
    {"stroke", "Stroke Color"},
    {"fill-opacity", "Fill Opacity"},
    {"stroke-opacity", "Stroke Opacity"},
    {"fill-rule", "Fill Rule"},
    {"opacity", "Opacity"},
    {"mix-blend-mode", "Blend Mode"},
    {"stroke-width", "Stroke Weight"},
    {"stroke-dasharray", "Dash Pattern"},
    {"stroke-dashoffset", "Dash Offset"},
    {"stroke-linecap", "Line Cap"},
    {"stroke-linejoin", "Line Join"},
    {"stroke-miterlimit", "Miter Limit"},
    {"data-wexo-stroke-align", "Align Stroke"},
    {"marker-start", "Start Marker"},
    {"marker-mid", "Mid Marker"},
    {"marker-end", "End Marker"},
    {"font-family", "Font"},
    {"font-size", "Font Size"},
    {"font-weight", "Font Weight"},
    {"font-style", "Font Style"},
    {"font-variant", "Font Variant"},
    {"font-stretch", "Font Width"},
    {"font-variation-settings", "Font Variation"},
    {"letter-spacing", "Tracking"},
    {"data-wexo-tracking", "Tracking"},
    {"word-spacing", "Word Spacing"},
    {"line-height", "Leading"},
    {"data-wexo-leading", "Leading"},
    {"text-anchor", "Alignment"},
    {"text-align", "Alignment"},
    {"text-decoration", "Text Decoration"},
    {"text-transform", "Change Case"},
    {"baseline-shift", "Baseline Shift"},
    {"dominant-baseline", "Baseline"},
    {"writing-mode", "Writing Mode"},
    {"direction", "Text Direction"},
    {"x", "Move"},
    {"y", "Move"},
    {"cx", "Move"},
    {"cy", "Move"},
    {"width", "Resize"},
    {"height", "Resize"},
    {"r", "Radius"},
    {"rx", "Radius"},
    {"ry", "Radius"},
    {"d", "Path"},
    {"points", "Path"},
    {"transform", "Transform"},
    {"id", "Rename"},
    {"href", "Link"},
    {"xlink:href", "Link"},
    {"filter", "Filter"},
    {"clip-path", "Clipping Mask"},
    {"mask", "Mask"},
    {"visibility", "Visibility"},
    {"display", "Visibility"},
}};

bool separator(char c) { return c == ' ' || c == '-' || c == '.' || c == '_'; }

}  // namespace

// Bytes are compared as unsigned, so those of UTF-8 text, negative in a signed char, are not
// trimmed as control characters.
std::string attr_undo_label(std::string_view name) {
  while (!name.empty() && static_cast<unsigned char>(name.front()) <= 32) name.remove_prefix(1);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.remove_suffix(1);
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (key.empty()) return "Change";
  for (const auto& [attr, label] : kLabels) {
    if (attr == key) return std::string(label);
  }
  std::string_view rest = key;
  constexpr std::string_view kPrefix = "data-wexo-";
  // The length must exceed the prefix, so a name that is only the prefix keeps its text instead of
  // becoming empty.
  if (rest.size() > kPrefix.size() && rest.substr(0, kPrefix.size()) == kPrefix) rest.remove_prefix(kPrefix.size());
  // Drops a namespace prefix, but only if something follows the colon: "xlink:title" becomes
  // "Title".
  if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos && colon + 1 < rest.size()) {
    rest.remove_prefix(colon + 1);
  }
  std::string label;
  bool word_start = true;
  for (char c : rest) {
    if (separator(c)) {
      label += ' ';
      word_start = true;
      continue;
    }
    // Only the first letter after a separator is raised: "stop-color" becomes "Stop Color".
    label += word_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    word_start = false;
  }
  while (!label.empty() && label.back() == ' ') label.pop_back();
  // A name made only of separators, such as "--", ends up empty here.
  return label.empty() ? "Change" : label;
}

}  // namespace svgscene
