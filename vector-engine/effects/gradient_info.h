#pragma once

// The gradient an element's fill or stroke refers to, as the gradient
// palette shows it: kind, stops, spread and the geometry the palette edits.
// Sweep and conical gradients are linear and radial gradient elements marked
// with "data-wexo-gradient-type" and carrying their own numbers in
// "data-wexo-sweep" (centre x, centre y, start angle, end angle) or
// "data-wexo-conical" (focal x, focal y, focal radius, centre x, centre y,
// radius), the encoding the renderer draws.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/effects/paint_target.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

enum class GradientKind : std::int32_t { linear = 0, radial = 1, sweep = 2, conical = 3 };

struct ColorStop {
  double offset = 0;
  std::string color;
  double opacity = 1;
};

struct GradientInfo {
  bool found = false;
  GradientKind kind = GradientKind::linear;
  std::vector<ColorStop> stops;  // document order
  std::string spread_method = "pad";
  // Degrees, counter-clockwise with y up: a linear gradient's direction, a
  // conical one's focus direction, minus a sweep's start angle.
  double angle = 0;
  double cx = 0.5;
  double cy = 0.5;
  double r = 0.5;
  double fx = 0.5;
  double fy = 0.5;
  double sweep_span = 360;
  double start_radius = 0;
  double end_radius = 0.5;
  double focus_offset = 0;
};

// The gradient of the element's fill (or stroke). Only the gradient element
// itself is read: href, gradientUnits and gradientTransform are not
// followed. Not found (the defaults) for anything but a url reference to a
// linear or radial gradient; a linear one wins when both bear the id.
GradientInfo gradient_info(const Scene& scene, std::uint64_t id, PaintTarget target);

}  // namespace svgscene
