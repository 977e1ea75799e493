#pragma once

// One ink slider of the Selective Color dialog: a dark track with a centre
// mark and a triangular handle for a value from -100 to +100 (clamped). The
// dialog does its own hit testing. Stateless; drawn in points at the given
// scale (0 or less: 2); none only when no surface can be made.

#include <cstdint>
#include <memory>

#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

class WexoSelectiveColorSkiaRenderer {
 public:
  static std::unique_ptr<PanelSurface> sliderWithValue(std::int64_t value, double width, double height,
                                                       double trackHeight, double handleWidth, double handleHeight,
                                                       double scale);
  // Where the handle's tip sits for a value, in points.
  static double handleX(std::int64_t value, double width, double handleWidth);
};

}  // namespace brenlow
