#pragma once

// The eyedropper on the raster canvas: a press samples the composite as
// shown under the pointer (one pixel or a 3 × 3 or 5 × 5 average) and hands
// the colour to the toolbox, as the background with Option. Main thread
// only.

#include <cstdint>
#include <string_view>

#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class RasterToolCanvas;

// "avg5" 2, "avg3" 1, anything else 0.
std::int64_t raster_eyedropper_radius(std::string_view sampleSize);

class RasterEyedropperTool {
 public:
  explicit RasterEyedropperTool(RasterToolCanvas& canvas) : canvas_(canvas) {}

  // Beeps when nothing is sampled there.
  void pickAt(WexoPoint doc, bool background);

 private:
  RasterToolCanvas& canvas_;
};

}  // namespace skiabridge
