#pragma once

// Gradient definitions from a description of the gradient palette, and
// painting the selection's fill or stroke with them. Sweep and conical
// gradients are written in the encoding gradient_info reads and the
// renderer draws. An identical definition already in the document is used
// again instead of adding a copy.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vector-engine/effects/gradient_info.h"
#include "vector-engine/effects/paint_target.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct GradientSpec {
  GradientKind kind = GradientKind::linear;
  std::vector<ColorStop> stops;  // any order; offsets may lie outside 0..1
  bool user_space = false;       // gradientUnits userSpaceOnUse, else objectBoundingBox
  std::string spread_method;     // written when not empty
  std::string gradient_transform;  // written when not empty
  double angle = 0;              // degrees, counter-clockwise with y up
  std::optional<double> x1, y1, x2, y2, cx, cy, r, fx, fy;
  std::optional<double> sweep_span;  // degrees
  std::optional<double> start_radius, end_radius, focus_offset;
};

struct GradientDefResult {
  bool ok = false;
  std::uint64_t gradient = 0;  // node id of the gradient element used
  std::string gradient_id;
  bool reused = false;
  std::string error;
};

// The gradient element with its stops, numbers to four decimals; not in any
// scene and without an id.
Node build_gradient_element(const GradientSpec& spec);

// The first gradient of the built element's kind whose attributes (but the
// id) and stops equal the built one's; 0 when none.
std::uint64_t find_equal_gradient(const Scene& scene, const Node& built);

// An identical definition, or the built one inserted into the defs under
// `new_id` ("insertDef failed" when the document has no root element).
GradientDefResult ensure_gradient_def(Scene& scene, Transaction& tx, const GradientSpec& spec,
                                      const std::string& new_id);

// Paints the targets inside the caller's transaction. One target gets the
// spec as it is (normally in its bounding box); several get a user-space
// gradient spanning the bounds of all their shapes. Targets drawn in
// different user spaces (different transforms) each get the gradient placed
// in their own coordinates, one definition per user space: the first uses
// `new_id`, further ones fresh ids. "empty selection" when no id names an
// element.
GradientDefResult set_gradient_preview(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids,
                                       PaintTarget target, const GradientSpec& spec, const std::string& new_id);

// The same as one undo step labelled after the paint attribute ("Fill Color"
// or "Stroke Color"), selecting the targets.
GradientDefResult set_gradient(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                               const GradientSpec& spec, const std::string& new_id);

// Unites into `bounds` the boxes of the shape elements of the subtree, each
// mapped by `matrix` times the transforms below the node, counting them.
void accumulate_shape_bounds(const Node& node, const Mat3& matrix, Rect& bounds, int& count);

}  // namespace svgscene
