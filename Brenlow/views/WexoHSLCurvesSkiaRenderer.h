#pragma once

// The picture of one HSL curve: a hue spectrum (hue modes 0 to 2) or grey
// ramp band, a grid, the histogram before the adjustment as a filled area
// and after it as a line, the sampled curve and its control points, the
// selected one white. Stateless; drawn in points at the given scale (0 or
// less: 2); none only when no surface can be made.

#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

class WexoHSLCurvesSkiaRenderer {
 public:
  static std::unique_ptr<PanelSurface> curveWithMode(std::int64_t mode, const std::vector<std::uint32_t>& histogram,
                                                     const std::vector<std::uint32_t>& histogramAfter,
                                                     const std::vector<double>& curveSamples,
                                                     const std::vector<double>& pointsX,
                                                     const std::vector<double>& pointsY, std::int64_t selectedIndex,
                                                     double width, double height, double scale);
  // The 256 × 64 opaque band behind the curve, RGBA.
  static std::vector<std::uint8_t> referenceBand(std::int64_t mode);
};

}  // namespace brenlow
