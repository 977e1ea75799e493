#pragma once

// One stop's colour in the gradients of the selection's fill or stroke, and
// the stops of a gradient as texts for comparing definitions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/effects/paint_target.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// A stop as written: offset ("" when absent), stop-color ("#000000" when
// absent or empty) and stop-opacity ("1" when absent or empty); equal when
// the texts are.
struct GradientStop {
  std::string offset;
  std::string color;
  std::string opacity;

  bool operator==(const GradientStop&) const = default;
};

// The "stop" element children, in order; stops inherited through href are
// not the gradient's own.
std::vector<GradientStop> gradient_stops(const Node& gradient);

// Sets the stop-color of stop `stop_index` (clamped to the stops) in each
// gradient that a target's fill (or stroke) names, once per gradient, as one
// step labelled after the paint attribute. A colour without a leading '#'
// gets one. A gradient that other elements use as well is copied for the
// targets first, so they alone change. False, with nothing recorded, when
// no stop was set.
bool set_gradient_stop_color(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                             int stop_index, std::string_view colour);

}  // namespace svgscene
