/*
 * Moves elements into a new group, or takes groups apart, while carrying over the transforms and
 * look they had. group rewrites transforms for the new parent; ungroup hands the group's
 * transform, opacity, hiding and inherited properties to the children through carry_down before
 * they move out. Both go through the selection in child order and hold moves back to make them in
 * batches, flushing early when lies_within finds an element below one that waits. clip_caps only
 * reads the selection.
 */
#include "vector-engine/objects/grouping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "vector-engine/commands/attribute_commands.h"
#include "vector-engine/commands/attribute_values.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/style_declarations.h"

namespace svgscene {

namespace {

// Presentation properties that children inherit from their group.
constexpr std::array<std::string_view, 47> kInheritedProperties = {
    "clip-rule", "color", "color-interpolation", "color-interpolation-filters", "color-rendering", "cursor",
    "direction", "dominant-baseline", "fill", "fill-opacity", "fill-rule", "font", "font-family",
    "font-feature-settings", "font-kerning", "font-size", "font-size-adjust", "font-stretch", "font-style",
    "font-variant", "font-variation-settings", "font-weight", "glyph-orientation-horizontal",
    "glyph-orientation-vertical", "image-rendering", "kerning", "letter-spacing", "line-height", "marker",
    "marker-end", "marker-mid", "marker-start", "paint-order", "pointer-events", "shape-rendering", "stroke",
    "stroke-dasharray", "stroke-dashoffset", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit",
    "stroke-opacity", "stroke-width", "text-anchor", "text-rendering", "visibility", "word-spacing"};

// Properties whose effect a group applies to its content as a whole.
constexpr std::array<std::string_view, 3> kWholeGroupProperties = {"clip-path", "mask", "filter"};

bool is_element(const Node& node) { return node.type == NodeType::element; }

// A link counts as a group, so ungroup takes it apart as well.
bool is_group(const Node& node) {
  const std::string_view name = local_name(node.tag);
  return is_element(node) && (name == "g" || name == "a");
}

bool same_matrix(const Mat3& m, const Mat3& n) {
  return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.e == n.e && m.f == n.f;
}

// The property as the element specifies it: the last declaration of its
// style, else its attribute; none when neither is there.
std::optional<std::string> own_property(const Node& node, std::string_view name) {
  std::optional<std::string> value;
  for (const StyleDeclaration& d : parse_style_declarations(node.attr("style"))) {
    if (d.name == name) value = d.value;
  }
  if (value) return value;
  if (const Attr* attr = node.find_attr(name); attr != nullptr && attr->has_value) return attr->value;
  return std::nullopt;
}

// Clipping, masking and filtering act on the combined content, so they cannot be handed to the
// children one by one as carry_down does with other properties. An empty value or "none" counts as
// no effect.
bool applies_to_whole(const Node& group) {
  return std::any_of(kWholeGroupProperties.begin(), kWholeGroupProperties.end(), [&](std::string_view name) {
    const std::optional<std::string> value = own_property(group, name);
    return value && !value->empty() && trim_lower(*value) != "none";
  });
}

std::vector<std::uint64_t> ancestors_and_self(Scene& scene, std::uint64_t id) {
  std::vector<std::uint64_t> chain{id};
  std::uint64_t parent = 0;
  std::size_t index = 0;
  for (std::uint64_t at = id; scene.find_parent_index(at, &parent, &index); at = parent) chain.push_back(parent);
  return chain;
}

// The children's look without their group: its transform, opacity, hiding
// and the inherited properties they do not set themselves.
void carry_down(Scene& scene, Transaction& tx, const Node& group, const std::vector<std::uint64_t>& children,
                bool with_opacity) {
  // All that is taken from the group is read into locals before the first edit below.
  const Mat3 transform = group.transform();
  const double opacity = with_opacity ? effective_opacity(group) : 1;
  // A hidden group hides its children whatever they set themselves.
  const std::optional<std::string> display = own_property(group, "display");
  const bool hidden = display && trim_lower(*display) == "none";
  std::vector<std::pair<std::string_view, std::string>> inherited;
  for (std::string_view name : kInheritedProperties) {
    if (std::optional<std::string> value = own_property(group, name); value && !value->empty()) {
      inherited.emplace_back(name, std::move(*value));
    }
  }
  for (std::uint64_t child : children) {
    const Node& node = *scene.find(child);
    std::vector<std::pair<std::string_view, std::string>> missing;
    for (const auto& [name, value] : inherited) {
      // Only gaps are filled, as a child's own value already took precedence over the inherited
      // one.
      if (!own_property(node, name)) missing.emplace_back(name, value);
    }
    const double child_opacity = effective_opacity(node);
    if (!transform.is_identity()) push_transform_down(tx, transform, child);
    if (opacity != 1) {
      // Opacities multiply and are kept to two decimals: 0.5 over 0.25 gives 0.125, written as
      // 0.13.
      const double combined = std::round(opacity * child_opacity * 100) / 100;
      set_text_attr(tx, child, "opacity", format_number(combined));
    }
    for (const auto& [name, value] : missing) tx.set_attr(child, name, value);
    if (hidden) set_text_attr(tx, child, "display", "none");
  }
}

// Whether two of the children paint over each other: a translucent group
// composites them first, so its opacity multiplied into each would let the
// lower one show through the upper one.
bool painted_children_overlap(Scene& scene, const std::vector<std::uint64_t>& children) {
  std::vector<Rect> boxes;
  for (const std::uint64_t child : children) {
    const Node* node = scene.find(child);
    if (node == nullptr) continue;
    const Rect box = visual_bounds(scene, *node);
    if (box.empty()) continue;
    for (const Rect& other : boxes) {
      // Boxes that only share an edge do not count, but shapes that miss each other inside
      // overlapping boxes do. That case merely keeps the opacity on a group.
      if (box.x0 < other.x1 && other.x0 < box.x1 && box.y0 < other.y1 && other.y0 < box.y1) return true;
    }
    boxes.push_back(box);
  }
  return false;
}

}  // namespace

// The element itself counts as within. Each lookup writes the parent back into the variable it
// started from, so the loop climbs one level per turn until the root has none.
bool lies_within(Scene& scene, std::uint64_t id, const std::unordered_set<std::uint64_t>& nodes) {
  if (nodes.empty()) return false;
  for (std::uint64_t at = id;;) {
    if (nodes.count(at) != 0) return true;
    if (!scene.find_parent_index(at, &at, nullptr)) return false;
  }
}

void push_transform_down(Transaction& tx, const Mat3& group, std::uint64_t id) {
  const Node* node = tx.scene->find(id);
  if (node == nullptr) return;
  // The given matrix goes on the left, so a point passes through the node's own transform first
  // and then through the one handed down.
  tx.set_attr(id, "transform", format_matrix(group * node->transform()));
}

GroupResult group(Scene& scene, const std::vector<std::uint64_t>& ids, std::uint64_t layer, std::string_view id_text) {
  GroupResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }
  if (scene.find(layer) == nullptr) {
    result.error = "no layer";
    return result;
  }
  // Grouping one of these would move an element into its own descendant.
  const std::vector<std::uint64_t> around = ancestors_and_self(scene, layer);
  if (std::any_of(kept.begin(), kept.end(),
                  [&](std::uint64_t id) { return std::find(around.begin(), around.end(), id) != around.end(); })) {
    result.error = "The layer that receives the group, or an element holding it, cannot be grouped.";
    return result;
  }
  const std::vector<std::uint64_t> ordered = sort_by_child_order(scene, kept);
  Transaction tx = scene.begin("Group Elements");
  // The group becomes the layer's last child, so it paints above the layer's other content.
  const std::uint64_t group_id =
      tx.insert(layer, scene.find(layer)->children.size(), make_container_element("g", {{"id", std::string(id_text)}}));
  const Mat3 group_world = world_transform(scene, group_id);
  // Empty when the group's space cannot be inverted, such as under a scale of 0; the elements then
  // move with their transforms as they are.
  const std::optional<Mat3> into_group = renderer::inverse_of(group_world);
  // The moves wait to be made together; a node inside one that waits reads
  // its parent's look after it.
  std::vector<std::uint64_t> held;
  std::unordered_set<std::uint64_t> holding;
  for (std::uint64_t id : ordered) {
    // A waiting element may already have the transform meant for its new parent while it still
    // sits under the old one. World transforms below it are wrong until the move is made, so the
    // batch is flushed before its descendant is measured.
    if (lies_within(scene, id, holding)) {
      tx.move_each(held, group_id);
      held.clear();
      holding.clear();
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(id, &parent, &index)) continue;
    const Mat3 parent_world = world_transform(scene, parent);
    // Maps the old parent's space into the group's: with the parent at translate(30,0) and the
    // group at translate(10,0), the element gets translate(20,0) in front of its own transform and
    // stays where it was.
    if (into_group && !same_matrix(parent_world, group_world)) push_transform_down(tx, *into_group * parent_world, id);
    held.push_back(id);
    holding.insert(id);
  }
  tx.move_each(held, group_id);
  tx.set_selection({group_id});
  scene.commit(tx);
  result.ok = true;
  result.group = group_id;
  return result;
}

UngroupResult ungroup(Scene& scene, const std::vector<std::uint64_t>& ids) {
  // The ids gather the coming selection: elements left alone and the children of groups taken
  // apart.
  UngroupResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }
  Transaction tx = scene.begin("Ungroup Elements");
  bool changed = false;
  bool left_whole = false;
  // Children wait to move out before their groups, and the groups to go,
  // so that each is made as one batch; a group inside one that waits is
  // taken apart after them.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> held_moves;
  std::vector<std::uint64_t> held_groups;
  std::unordered_set<std::uint64_t> holding;
  const auto flush = [&] {
    tx.move_before_each(held_moves);
    tx.remove_each(held_groups);
    held_moves.clear();
    held_groups.clear();
    holding.clear();
  };
  for (std::uint64_t id : sort_by_child_order(scene, kept)) {
    // With an outer and an inner group both selected, the outer one's children move out first, so
    // the inner one is looked up under its new parent.
    if (lies_within(scene, id, holding)) flush();
    const Node* node = scene.find(id);
    if (node == nullptr) continue;
    if (!is_group(*node)) {
      result.ids.push_back(id);
      continue;
    }
    if (applies_to_whole(*node)) {
      left_whole = true;
      result.ids.push_back(id);
      continue;
    }
    std::vector<std::uint64_t> children;
    for (const Node& child : node->children) {
      // A title belongs to the group and is not moved, so it goes when the group is removed, as do
      // child nodes that are not elements.
      if (is_element(child) && local_name(child.tag) != "title") children.push_back(child.id);
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(id, &parent, &index)) {
      result.ids.push_back(id);
      continue;
    }
    const double opacity = effective_opacity(*node);
    // With overlapping children the opacity stays on a group of its own, and carry_down is told to
    // leave it out.
    const bool keep_opacity = opacity != 1 && painted_children_overlap(scene, children);
    carry_down(scene, tx, *node, children, !keep_opacity);
    std::uint64_t target = parent;
    if (keep_opacity) {
      // The substitute takes the old group's index and holds nothing but the opacity, since the
      // rest has gone to the children.
      target = tx.insert(parent, index, make_container_element("g", {{"opacity", format_number(opacity)}}));
      if (target == 0) target = parent;
    }
    if (target == parent) {
      // Each child is paired with the group it moves in front of, so the children take the group's
      // place in the stacking order.
      for (std::uint64_t child : children) held_moves.push_back({child, id});
    } else {
      tx.move_each(children, target);
    }
    result.ids.insert(result.ids.end(), children.begin(), children.end());
    held_groups.push_back(id);
    holding.insert(id);
    changed = true;
  }
  flush();
  // Set even when other groups were taken apart, so a successful result can carry a notice.
  if (left_whole) {
    result.notice = "A group with a clipping path, mask or filter was left whole; release or remove it first.";
  }
  if (!changed) {
    result.ids.clear();
    result.error = left_whole ? result.notice : "no group in selection";
    return result;
  }
  tx.set_selection(result.ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

// The first flag is set for two or more elements, or for a single "g" with more than one child
// element, titles aside. The second is set for a single "g" with a clip-path attribute; that check
// comes before the count, so the two flags are not set together.
ClipCaps clip_caps(Scene& scene, const std::vector<std::uint64_t>& ids) {
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.size() >= 2) return {true, false};
  if (kept.size() != 1) return {};
  const Node& node = *scene.find(kept.front());
  if (local_name(node.tag) != "g") return {};
  if (!node.attr("clip-path").empty()) return {false, true};
  const auto count = std::count_if(node.children.begin(), node.children.end(), [](const Node& child) {
    return is_element(child) && local_name(child.tag) != "title";
  });
  return {count > 1, false};
}

}  // namespace svgscene
