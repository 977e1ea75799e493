#pragma once

// Draws one Levels strip on the CPU: a histogram over a dark box, or a
// black-to-white ramp, with triangular handles in a lane under the box. The
// view that shows it does its own hit testing and calls again with new
// values. Stateless.

#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

class WexoLevelsSkiaRenderer {
 public:
  // Drawn in points on a surface of the given scale (0 or less: 2); none
  // only when no surface can be made. Handles are drawn up to the shortest
  // of the three handle lists.
  static std::unique_ptr<PanelSurface> stripWithHistogram(const std::vector<std::uint32_t>& histogram, bool gradient,
                                                          double width, double height, double boxHeight,
                                                          const std::vector<std::int64_t>& handleValues,
                                                          const std::vector<double>& handleWhite,
                                                          const std::vector<double>& handleAlpha, double handleWidth,
                                                          double handleHeight, double scale);
};

}  // namespace brenlow
