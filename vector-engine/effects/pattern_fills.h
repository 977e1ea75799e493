#pragma once

// Filling or stroking the selection with a pattern whose tile is a short
// list of simple elements, as one undo step; an identical pattern already
// in the document is used again instead of adding a copy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/effects/paint_target.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// One element of the tile.
struct PatternItem {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;  // written in this order
  bool self_closing = true;
  std::string text;  // content; empty for none
};

struct PatternContent {
  double width = 0;  // the tile, in user units
  double height = 0;
  double x = 0;
  double y = 0;
  std::string pattern_transform;  // copied into "patternTransform"; empty for none
  std::vector<PatternItem> items;  // drawing order
  // Markup of definitions the items may name by "url(#id)" or "#id"; those
  // named, and what they name in turn, come into the document's defs under
  // fresh ids, and the references follow. At most kMaxPatternDefinitionsBytes.
  std::string definitions;
};

inline constexpr std::size_t kMaxPatternDefinitionsBytes = std::size_t{16} << 20;

struct PatternFillResult {
  bool ok = false;
  std::uint64_t pattern = 0;  // node id of the pattern the targets now use
  std::string pattern_id;
  bool reused = false;
  std::string error;  // empty on success
};

// Fails, leaving the scene as it was, with "empty selection" when no id names
// an element, "pattern needs width/height > 0", "pattern needs content" and
// "pattern definitions too large".
// Otherwise one step labelled after the paint attribute ("Fill Color",
// "Stroke Color") paints the targets and removes `remove_attributes` from
// every selected element.
PatternFillResult set_pattern_children(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                                       const PatternContent& content, const std::string& new_pattern_id,
                                       const std::vector<std::string>& remove_attributes);

// The pattern element (user-space tile, x and y only when not 0, numbers to
// four decimals) with one child per item; not in any scene.
Node pattern_element(const PatternContent& content);

// The elements that take the paint: a group stands for every non-group
// element below it; the fill leaves out lines and polylines given directly.
std::vector<std::uint64_t> paint_targets(const Scene& scene, const std::vector<std::uint64_t>& ids,
                                         PaintTarget target);

// The attributes other than "id" as (local name, value), sorted: equal for
// definitions that differ only in their id and attribute order.
std::vector<std::pair<std::string, std::string>> attribute_signature(const Node& node);

// The markup of the element children, concatenated.
std::string children_markup(const Node& node);

}  // namespace svgscene
