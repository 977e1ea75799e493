#pragma once

// Small queries and edits over a vector scene's node tree that the canvas and
// its tools share: path-data tokens, paint order, lookups by "id", shape and
// world bounds, the guides layer and the page rectangle of a root. None keeps
// state. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "SkiaBridge/canvas-tools/path_tokens.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace skiabridge {

// Whether the element with id `a` paints above the one with id `b`, by
// pre-order below `root` (a missing `b` is below everything).
bool wexo_paints_above(const svgscene::Node& root, std::uint64_t a, std::uint64_t b);

// The first element in pre-order from `start` (itself first) whose "id" is `id`.
const svgscene::Node* find_by_id_attribute(const svgscene::Node& start, std::string_view id);

// The element's shape geometry box in its own coordinates; false unless it
// has geometry with both width and height.
bool wexo_shape_bounds(const svgscene::Node& element, svgscene::Rect* out);

// What a world box holds: the geometry alone, or its ink too, each stroked
// shape's box widened on every side by the reach of its stroke at its scale.
enum class WorldBounds { geometry, ink };

// Grows `box` by the geometry of the subtree of `node`, whose own coordinates
// map to the world by `world` (its transform included). A text adds its
// laid-out box and a use element the box of the content it shows only with
// `root`, the tree's root their measures need; the guides layer is skipped.
void wexo_subtree_world_bounds(const svgscene::Node& node, const svgscene::Mat3& world, svgscene::Rect& box,
                               const svgscene::Node* root = nullptr, WorldBounds what = WorldBounds::geometry);
// Grows `box` by the subtrees of the nodes of `ids` found below `node`
// (`parent` maps the node's parent to the world).
void wexo_ids_world_bounds(const svgscene::Node& node, const svgscene::Mat3& parent,
                           const std::unordered_set<std::uint64_t>& ids, svgscene::Rect& box,
                           const svgscene::Node* root = nullptr, WorldBounds what = WorldBounds::geometry);
// The world box of the selected nodes of the tree under `root`, texts
// measured; empty for an empty selection.
svgscene::Rect wexo_selection_world_bounds(const svgscene::Node& root, const std::vector<std::uint64_t>& selection,
                                           WorldBounds what);

// "defs", "clipPath", "mask", "pattern", "marker" or "symbol" (local name,
// case as written): nothing inside one is drawn where it stands.
bool wexo_is_defs_container(const svgscene::Node& element);
// The anchors an element offers point snapping, in its own coordinates:
// segment ends of a path, corners of a rect, the extreme points of circles
// and ellipses, line ends, the points of polylines and polygons.
std::vector<svgscene::Point> wexo_snap_points(const svgscene::Node& element);

// The layer holding the guides: the first "g" in pre-order whose "id" is
// "wexo_guides_layer" or that has a non-empty "data-wexo-guides-layer", as
// the guides commands read a guides layer.
const svgscene::Node* guides_layer_of(const svgscene::Node& root);
bool guides_layer_hidden(const svgscene::Node& layer);

// The first element in pre-order whose "data-wexo-nid" is `nid`, or null.
const svgscene::Node* find_by_nid(const svgscene::Node& root, std::string_view nid);

// The page rectangle of a document: the viewBox of the first svg element
// below `root` (not `root` itself) when it has four numbers with positive
// size, else its width and height lengths at the origin, else 1024 × 1024.
struct PageRect {
  double x = 0;
  double y = 0;
  double width = 1024;
  double height = 1024;
  bool operator==(const PageRect&) const = default;
};
PageRect page_rect_from_root(const svgscene::Node& root);

// A "width" or "height" value as a length in user units: its leading number,
// physical units (in, cm, mm, pt, pc) turned into pixels at 96 per inch and
// other units ignored; -1 for empty text, a percentage or no number.
double page_length_value(std::string_view text);

// Whether raster drawing may use a GPU: never here, the CPU road is the
// only one. Decided once per process.
bool wexo_gpu_raster_self_check();

// File name extensions the canvas takes as drops, compared in lower case.
bool canvas_accepts_drop_extension(std::string_view file_name);

// The element's local tag is exactly "image".
bool is_image_element(const svgscene::Node& node);

}  // namespace skiabridge
