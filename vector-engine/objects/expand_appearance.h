#pragma once

// Expand Appearance: an element whose filter is one drop shadow becomes a
// group of a shadow copy (flood colour, offset, shadow opacity, its own blur
// filter when soft) and the element itself without its filter; the shadow
// filter goes once nothing refers to it. One undo step.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// One drop shadow as read from its feDropShadow primitive, in the element's
// user space. Offsets and deviation default to 2, the opacity to 1.
struct DropShadowSpec {
  double dx = 0;
  double dy = 0;
  double std_deviation = 0;  // 0 or less: a hard shadow
  std::string flood_color = "#000000";
  double flood_opacity = 1;  // within 0..1
  std::uint64_t filter_node = 0;
  std::string filter_id;
};

struct ExpandAppearanceResult {
  bool ok = false;
  std::int32_t expanded = 0;
  std::vector<std::uint64_t> groups;     // in document order of the source elements
  std::vector<std::uint64_t> selection;  // the groups
};

// True when the node's "filter" attribute names a filter holding exactly one
// element child, an feDropShadow.
bool read_drop_shadow(const Scene& scene, const Node& node, DropShadowSpec* spec);
bool has_drop_shadow(const Scene& scene, std::uint64_t id);
bool can_expand_appearance(const Scene& scene, const std::vector<std::uint64_t>& ids);

// New ids come from `next_id`; without one, from an allocator over the scene.
ExpandAppearanceResult expand_appearance(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& next_id);

// On a detached copy: node ids 0, no "data-wexo-nid", every "id" fresh
// (parents first).
void renew_ids(Node& node, const IdSource& next_id);

// On a detached copy: every fill and stroke that paints becomes `colour`, and
// shapes and text without a fill get one, since they would paint black.
void recolor_subtree(Node& node, const std::string& colour);

}  // namespace svgscene
