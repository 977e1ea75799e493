#pragma once

// Rectangles that arrive at the facade as x, y, width, height doubles
// (document pixels, y down): corners rounded halves away from zero, a
// negative extent taken from the other side, non-numbers as 0.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster-engine/document/irect.h"

namespace skiabridge {

inline std::int32_t rounded_edge(double value) {
  const double rounded = std::round(value);
  if (!std::isfinite(rounded)) return 0;
  return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

inline photodoc::IRect document_rect(double x, double y, double width, double height) {
  return {rounded_edge(std::min(y, y + height)), rounded_edge(std::min(x, x + width)),
          rounded_edge(std::max(y, y + height)), rounded_edge(std::max(x, x + width))};
}

}  // namespace skiabridge
