#pragma once

// A hatch fill as stored in a document: one "g" of class "wexo-hatch-fill"
// clipped to its source shape's outline, holding one cell group per tile
// of a rotated grid, each with copies of the motif. The group remembers the
// outline and the definition it was built from, so that it can be rebuilt,
// read back or removed. Built detached from any scene; hatch_fills.h
// inserts it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

inline constexpr std::string_view kHatchFillClass = "wexo-hatch-fill";
// Grid cells one hatch may need; a shape needing more gets no group.
inline constexpr double kMaxHatchCells = 20000;
// Nodes one hatch group may hold (cells times the motif's nodes).
inline constexpr std::size_t kMaxHatchGroupNodes = 1000000;

// The tile definition.
struct HatchSpec {
  std::string markup;                // SVG content of one tile
  std::vector<std::string> markups;  // non-empty entries replace `markup`
  double spacing = 0;                // centre to centre; not positive: the scaled tile size
  double scale = 1;                  // not positive or not finite: 1
  double angle = 0;                  // degrees; not finite: 0
};

// What a hatch group records about itself.
struct HatchAttrs {
  std::string source;    // "data-wexo-hatch-src": outline in the parent's coordinates
  std::string hatch_id;  // "data-wexo-hatch-id"
  std::string def;       // "data-wexo-hatch-def": stored unchanged
  bool evenodd = false;  // "data-wexo-hatch-eo" is exactly "1"
  std::string id;        // the group's "id"
  // The id of the clip path the group holds and refers to. A group rebuilt
  // in place hands it on: the old clip path leaves in the same step, so the
  // rebuild needs no scan of the document for a free id.
  std::string clip_id;
};

// {x, y, w, h} boxes: the target's outline and the tile artwork's own.
struct HatchBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

struct HatchGroupBuild {
  bool ok = false;
  Node group;
  std::int32_t cells = 0;
  std::string error;  // a sentence when the hatch was refused for its cost or its markup
};

// What a group is built from, before its cells are made: the tile elements
// once, the cell transforms, the group's attributes and its clip path.
struct HatchGroupPlan {
  bool ok = false;
  std::vector<Node> elements;
  std::vector<std::string> transforms;
  std::vector<std::pair<std::string, std::string>> group_attrs;
  Node clip;
  std::string error;
};

// False for a non-element and for an element without a source outline.
bool hatch_def_of(const Node& node, HatchAttrs& out);
// An element with the class token or a non-empty source outline.
bool is_hatch_group(const Node& node);
// The non-empty `markups`, else `markup` alone when it is not empty.
std::vector<std::string> hatch_markups(const HatchSpec& spec);

// One transform text per grid cell, rows then columns; cells whose turned
// tile box misses the target box are left out. Empty for unusable boxes
// and for a grid over kMaxHatchCells, which also gives `why` a sentence.
std::vector<std::string> hatch_tile_transforms(const HatchBox& target, const HatchBox& tile, const HatchSpec& spec,
                                               std::string* why = nullptr);

// Not ok (nothing allocated for the cells) for an empty outline, no id
// source, a motif the markup rule refuses or that holds no element, no
// cells, or a group over kMaxHatchGroupNodes. `attrs` may be null.
// The plan build_hatch_group follows; not ok in the same cases.
HatchGroupPlan plan_hatch_group(const std::string& source, const HatchBox& target, const HatchBox& tile,
                                const HatchSpec& spec, const IdSource& next_id, const HatchAttrs* attrs);
// One cell group of the plan: copies of every tile element.
Node hatch_cell(const HatchGroupPlan& plan, const std::string& transform);

// The group of an ok plan, its cells made; not ok for a plan that is not.
HatchGroupBuild assemble_hatch_group(HatchGroupPlan plan);

HatchGroupBuild build_hatch_group(const std::string& source, const HatchBox& target, const HatchBox& tile,
                                  const HatchSpec& spec, const IdSource& next_id, const HatchAttrs* attrs);

}  // namespace svgscene
