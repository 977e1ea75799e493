/*
 * Swaps each element that has a single drop shadow for a group in which a recoloured, shifted copy
 * lies beneath the element itself. expand_appearance reads the shadows and discards ids without
 * one before it opens the transaction, then builds the groups one by one and clears out unused
 * shadow filters at the end. read_drop_shadow decides what qualifies, while renew_ids and
 * recolor_subtree prepare the copy before it enters the tree.
 */
#include "vector-engine/objects/expand_appearance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/document_order.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/inline_style.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

// Tags that recolor_subtree gives a fill even when they declare none. A "g" is not among them, so
// it changes only where it has a fill or stroke of its own.
bool is_painting(std::string_view local) {
  static constexpr std::array<std::string_view, 11> kPainting = {"path", "rect",  "circle", "ellipse",  "line", "polyline",
                                                                 "polygon", "text", "tspan",  "textPath", "use"};
  return std::find(kPainting.begin(), kPainting.end(), local) != kPainting.end();
}

// A value that is infinite or NaN is treated like a missing one.
double number_or(const Node& node, std::string_view name, double fallback) {
  const double value = node.num_attr(name, fallback);
  return std::isfinite(value) ? value : fallback;
}

void erase_by_local_name(Node& node, std::string_view local) {
  std::erase_if(node.attrs, [&](const Attr& a) { return local_name(a.qname) == local; });
}

// The filters that elements name through their "filter" attribute.
void collect_filter_refs(const Node& node, std::unordered_set<std::string>& out) {
  if (node.type == NodeType::element) {
    if (const Attr* f = node.find_attr("filter"); f != nullptr) {
      const std::string ref = url_ref_id(f->value);
      if (!ref.empty()) out.insert(ref);
    }
  }
  for (const Node& child : node.children) collect_filter_refs(child, out);
}

}  // namespace

bool read_drop_shadow(const Scene& scene, const Node& node, DropShadowSpec* spec) {
  if (node.type != NodeType::element) return false;
  const std::string id = url_ref_id(node.attr("filter"));
  const std::uint64_t filter_id = find_filter_by_id(scene, id);
  const Node* filter = filter_id ? scene.find(filter_id) : nullptr;
  if (filter == nullptr) return false;
  const Node* primitive = nullptr;
  // A second element child ends the check at once, since the filter then does more than one
  // shadow. Children that are not elements do not count.
  for (const Node& child : filter->children) {
    if (child.type != NodeType::element) continue;
    if (primitive != nullptr) return false;
    primitive = &child;
  }
  if (primitive == nullptr || local_name(primitive->tag) != "feDropShadow") return false;
  // The spec is written only after every check has passed, so a false return leaves the caller's
  // values as they were.
  spec->dx = number_or(*primitive, "dx", 2);
  spec->dy = number_or(*primitive, "dy", 2);
  spec->std_deviation = number_or(*primitive, "stdDeviation", 2);
  spec->flood_color = primitive->attr("flood-color");
  if (spec->flood_color.empty()) spec->flood_color = "#000000";
  spec->flood_opacity = std::clamp(number_or(*primitive, "flood-opacity", 1), 0.0, 1.0);
  spec->filter_node = filter_id;
  spec->filter_id = id;
  return true;
}

bool has_drop_shadow(const Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  DropShadowSpec spec;
  return node != nullptr && read_drop_shadow(scene, *node, &spec);
}

// One qualifying id is enough, because expand_appearance passes over the rest.
bool can_expand_appearance(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  return std::any_of(ids.begin(), ids.end(), [&](std::uint64_t id) { return has_drop_shadow(scene, id); });
}

void renew_ids(Node& node, const IdSource& next_id) {
  node.id = 0;
  if (node.type == NodeType::element) {
    erase_by_local_name(node, "data-wexo-nid");
    if (node.find_attr("id") != nullptr) {
      // Keeping the old id would leave two elements with the same one once the copy is inserted,
      // so without a source the id is dropped.
      if (next_id) {
        set_node_attr(node, "id", next_id());
      } else {
        erase_by_local_name(node, "id");
      }
    }
  }
  for (Node& child : node.children) renew_ids(child, next_id);
}

void recolor_subtree(Node& node, const std::string& colour) {
  if (node.type == NodeType::element) {
    bool fill_in_style = false, stroke_in_style = false;
    const std::string fill = style_or_attr(node, "fill", &fill_in_style);
    const std::string stroke = style_or_attr(node, "stroke", &stroke_in_style);
    const bool paints = is_painting(local_name(node.tag));
    // A fill of "none" stays, which keeps the shadow of a hollow shape hollow. The colour is
    // written back where the old value was found, as an attribute would lose to a style
    // declaration. A stroke is recoloured only if declared, since SVG strokes default to none.
    if (fill != "none" && (paints || !fill.empty())) set_style_or_attr(node, "fill", colour, fill_in_style);
    if (!stroke.empty() && stroke != "none") set_style_or_attr(node, "stroke", colour, stroke_in_style);
  }
  for (Node& child : node.children) recolor_subtree(child, colour);
}

ExpandAppearanceResult expand_appearance(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& next_id) {
  ExpandAppearanceResult result;
  // Each shadow filter is looked up once: the walk to it grows with the
  // blur filters the step adds in front of it.
  std::unordered_map<std::string, std::optional<DropShadowSpec>> shadows;  // by filter id
  auto shadow_of = [&](std::uint64_t id) -> const DropShadowSpec* {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) return nullptr;
    // A failed read is cached too, as an empty optional, so a filter that does not qualify is
    // examined once. The returned pointer survives later insertions, because unordered_map does
    // not move its elements when it grows.
    auto [it, fresh] = shadows.try_emplace(url_ref_id(node->attr("filter")));
    if (DropShadowSpec spec; fresh && read_drop_shadow(scene, *node, &spec)) it->second = spec;
    return it->second ? &*it->second : nullptr;
  };
  std::vector<std::uint64_t> targets = sort_by_child_order(scene, ids);
  // Filtering before the transaction opens means that a selection without shadows returns with
  // nothing to undo.
  std::erase_if(targets, [&](std::uint64_t id) { return shadow_of(id) == nullptr; });
  if (targets.empty()) return result;
  const IdSource ids_from = next_id ? next_id : id_source(make_id_allocator(scene));

  Transaction tx = scene.begin("Expand Appearance");
  std::unordered_set<std::uint64_t> seen_filters;
  std::vector<std::pair<std::uint64_t, std::string>> shadow_filters;  // node, element id
  for (std::uint64_t id : targets) {
    const DropShadowSpec* found = shadow_of(id);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (found == nullptr || !scene.find_parent_index(id, &parent, &index)) continue;
    // Both children of the group are copied from this node before tx.replace takes it out of the
    // tree; the pointer is not used after that.
    const Node* node = scene.find(id);
    const DropShadowSpec spec = *found;

    Node copy = *node;
    renew_ids(copy, ids_from);
    erase_by_local_name(copy, "filter");
    recolor_subtree(copy, spec.flood_color);
    if (spec.dx != 0 || spec.dy != 0) {
      const std::string shift = "translate(" + format_attr_number(spec.dx) + "," + format_attr_number(spec.dy) + ")";
      const std::string before = copy.attr("transform");
      // The shift goes to the right of the existing transform, so it applies first, in the
      // element's own user space where the offsets are measured. With "scale(2)", dx 3 and dy 0
      // the result is "scale(2) translate(3,0)", a move of 6 in the parent's units.
      set_node_attr(copy, "transform", before.empty() ? shift : before + " " + shift);
    }
    bool opacity_in_style = false;
    double opacity = 1;
    if (!parse_leading_number(style_or_attr(copy, "opacity", &opacity_in_style), &opacity) || !std::isfinite(opacity)) {
      opacity = 1;
    }
    // Element opacity and shadow opacity multiply: 0.5 and 0.4 give 0.2. An opacity that is
    // missing or does not parse counts as 1.
    set_style_or_attr(copy, "opacity", format_attr_number(opacity * spec.flood_opacity), opacity_in_style);

    // The group takes the element's place, the element (without its filter)
    // inside it, so no sibling moves.
    Node group_node = make_container_element("g", {{"id", ids_from()}});
    // The shadow must come first so that it paints beneath the element; the lookup through
    // children.front() below relies on this order too.
    group_node.children.push_back(std::move(copy));
    group_node.children.push_back(*node);
    erase_by_local_name(group_node.children.back(), "filter");
    const std::uint64_t group = tx.replace(id, std::move(group_node));
    if (group == 0) continue;
    // The copy's node id was set to 0 while it was detached, so the id it received on insertion is
    // read back from the tree.
    const std::uint64_t shadow = scene.find(group)->children.front().id;

    if (spec.std_deviation > 0) {
      const std::string blur_id = ids_from();
      // ensure_defs runs before the lookup of the holder, because it may have to add the defs
      // element first.
      const std::uint64_t defs = ensure_defs(scene, tx);
      if (const Node* holder = defs ? scene.find(defs) : nullptr) {
        // The filter region reaches half the box beyond each side, leaving room for the blur to
        // spread: a box 100 wide is covered from -50 to 150.
        Node filter = make_container_element(
            "filter", {{"id", blur_id}, {"x", "-50%"}, {"y", "-50%"}, {"width", "200%"}, {"height", "200%"}});
        filter.children.push_back(
            make_element("feGaussianBlur", {{"in", "SourceGraphic"}, {"stdDeviation", format_attr_number(spec.std_deviation)}}));
        tx.insert(defs, holder->children.size(), std::move(filter));
        tx.set_attr(shadow, "filter", "url(#" + blur_id + ")");
      }
    }
    // Several elements can share one filter; the set makes sure it is listed for removal only
    // once.
    if (seen_filters.insert(spec.filter_node).second) shadow_filters.emplace_back(spec.filter_node, spec.filter_id);
    result.groups.push_back(group);
    ++result.expanded;
  }
  // The shadow filters that nothing names any more go, after one walk of the
  // tree rather than one per element.
  std::unordered_set<std::string> named;
  collect_filter_refs(scene.root, named);
  std::vector<std::uint64_t> unused;
  for (const auto& [filter_node, filter_id] : shadow_filters) {
    // A filter that some element outside the selection still names is kept.
    if (named.count(filter_id) == 0) unused.push_back(filter_node);
  }
  tx.remove_each(unused);
  // Reached when every target was skipped in the loop; rolling back avoids an undo step that does
  // nothing.
  if (result.expanded == 0) {
    tx.rollback();
    return result;
  }
  result.selection = result.groups;
  tx.set_selection(result.selection);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
