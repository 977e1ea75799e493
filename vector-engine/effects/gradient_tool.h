#pragma once

// The gradient tool's commits, each one undo step labelled "Gradient Tool":
// a new two-stop linear gradient for one element (in its bounding box) or
// for several (in user space), and the dragged coordinates of an existing
// gradient. Coordinates are written to five decimals.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/effects/paint_target.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct GradientCoords {
  std::optional<double> x1, y1, x2, y2, cx, cy, r, fx, fy;
  std::optional<std::string> gradient_units;
  bool clear_transform = false;  // remove "gradientTransform"
};

struct GradientToolResult {
  bool ok = false;
  std::uint64_t gradient = 0;
  std::string gradient_id;
  std::string error;
};

// Writes the present coordinates (then gradientUnits, then the transform
// removal) into a linear or radial gradient. `edited` names the elements
// whose gradient is being dragged, painting it by `target`: when anything
// else uses the gradient, those elements get a copy and the copy is written,
// so the others keep theirs. `written`, when given, receives the gradient
// element written. False, with no step, when the id is no gradient or there
// is nothing to write.
bool gradient_commit_coords(Scene& scene, std::uint64_t gradient, const GradientCoords& coords,
                            const std::vector<std::uint64_t>& edited = {}, PaintTarget target = PaintTarget::fill,
                            std::uint64_t* written = nullptr);

// A new objectBoundingBox gradient from (x1, y1) to (x2, y2), stops
// `start_colour` ("#808080" when empty) and "#ffffff", inserted under
// `new_id` and painted on the element. "bad element" when the id names none.
GradientToolResult gradient_commit_single(Scene& scene, std::uint64_t element, PaintTarget target,
                                          std::string_view start_colour, const std::string& new_id, double x1,
                                          double y1, double x2, double y2);

// The same in userSpaceOnUse for two or more elements, the coordinates in
// the document's user space. Elements drawn in another user space (under
// transforms) get a copy carrying the transform back into their own, one
// per user space; the first gradient uses `new_id`. "multi gradient needs
// >= 2 elements" when fewer than two ids name elements.
GradientToolResult gradient_commit_multi(Scene& scene, const std::vector<std::uint64_t>& elements,
                                         PaintTarget target, std::string_view start_colour,
                                         const std::string& new_id, double x1, double y1, double x2, double y2);

}  // namespace svgscene
