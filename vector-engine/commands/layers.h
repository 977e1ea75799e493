#pragma once

// The layer model of a vector document and the commands on layers. A layer
// is a "g" directly below the root svg element with a "title" child element
// holding its name; layers in child order bottom first. Hidden is "display"
// "none", a declaration in its style winning over the attribute; locked is
// "data-wexo-locked" or "data-locked" "true"; the colour is
// "data-wexo-color". Each changing command is one undo step and opens no
// transaction when it refuses. The guides layer counts as a layer but never
// as artwork: it is not merged, not counted as a layer that keeps the
// document drawable, and receives no elements.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct LayerInfo {
  std::uint64_t id = 0;
  std::string name;  // the title's text as stored: entities not decoded, names written through xml_escape
  bool visible = true;
  bool locked = false;
};

// The first child element whose local name is "title", or null.
const Node* find_title(const Node& node);
// The title's text children joined, as stored.
std::string title_text(const Node& title);
// Element nodes in the subtree, the node included.
std::size_t count_elements(const Node& node);

std::vector<LayerInfo> list_layers(const Scene& scene);

// Makes a loaded document conform without leaving undo steps: drawables and
// untitled groups directly below the root svg element go into a new top
// layer "Layer N" (Inkscape layers keep their place and take their label as
// name), then, with an id source, every drawable below the root's children
// that has no "id" gets one. True when anything changed.
bool identify_layers(Scene& scene, const IdSource& make_id);

// A new top layer named `name` whose "id" comes from `make_id` (a fresh
// allocator over the scene when it is empty). Its node id; 0 without a root
// svg element.
std::uint64_t layer_create(Scene& scene, std::string_view name, const IdSource& make_id = {});
// Refused for the last layer that holds artwork.
bool layer_delete(Scene& scene, std::uint64_t layer);
// Refused when another layer has that name or the layer has it already.
bool layer_rename(Scene& scene, std::uint64_t layer, std::string_view name);
bool layer_set_visible(Scene& scene, std::uint64_t layer, bool visible);
bool layer_set_locked(Scene& scene, std::uint64_t layer, bool locked);
// To position `position` among the layers (0 is the bottom); the children
// between layers keep their places.
bool layer_move(Scene& scene, std::uint64_t layer, std::size_t position);
// Each node, in the given order, on top of the layer's content.
bool layer_move_elements(Scene& scene, const std::vector<std::uint64_t>& ids, std::uint64_t layer);
// Any node with a title child takes the colour text as given.
bool layer_set_color(Scene& scene, std::uint64_t layer, std::string_view colour);
// Colour (when not empty), visibility, lock (when given) and name (when not
// empty, new and unclashing) as one step.
bool layer_set_options(Scene& scene, std::uint64_t layer, std::string_view name, std::string_view colour, bool visible,
                       std::optional<bool> locked);
// How many element ids layer_clone needs for the layer.
std::size_t layer_clone_plan(Scene& scene, std::uint64_t layer);
// A copy of the layer's content directly above it, without the layer's own
// attributes; element ids are taken from `ids` in post-order. Its node id,
// or 0.
std::uint64_t layer_clone(Scene& scene, std::uint64_t layer, std::string_view name, const std::vector<std::string>& ids);
// Prepares a copied subtree for insertion: node ids cleared, "data-wexo-pivot"
// dropped, and element "id"s replaced from `ids` children first while
// `next` is below their count; `next` counts every element.
void reassign_ids(Node& node, const std::vector<std::string>& ids, std::size_t& next);
// The layer's content on top of the artwork layer below it; the layer goes.
bool layer_merge_down(Scene& scene, std::uint64_t layer);
// Every artwork layer's content into the bottom one.
bool layer_merge_all(Scene& scene);
// Every "g" directly below the root svg element, titled or not, in reverse
// order after the other children.
bool layers_reverse(Scene& scene);

}  // namespace svgscene
