#pragma once

// Sweep (angular) gradients, which Cairo lacks: rendered on the CPU into a
// surface that is then used as the source of a fill or stroke.

#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/gradient_stops.h"
#include "vector-engine/render/image_codecs.h"

namespace svgscene::renderer {

// Colour at angle 0 lies along +x, angles grow towards +y; t runs from the
// start angle (0) to the end angle (1) and is spread outside that range.
struct SweepGradient {
  double cx = 0.5;
  double cy = 0.5;
  double start_deg = 0;
  double end_deg = 360;
  std::vector<GradientStop> stops;  // at least one
  Spread spread = Spread::pad;
};

// Premultiplied pixels of the gradient over the pixel rectangle (x0, y0,
// width, height) of a surface; pixel centres are mapped into gradient
// coordinates by `pixel_to_gradient`. Null when the size is not positive or
// too large.
ImageRef render_sweep_gradient(const SweepGradient& gradient, const Mat3& pixel_to_gradient, int x0, int y0,
                               int width, int height);

}  // namespace svgscene::renderer
