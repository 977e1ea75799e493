#pragma once

// The Gradient tool on the raster canvas: the drag from press to release
// (Shift: in steps of 45°) becomes a linear or radial ramp, from the
// toolbox foreground to the background or through the options' stops, on
// the layer's pixels or the targeted mask or channel, as one step. Its
// options are read at the release. Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class RasterToolCanvas;
struct RasterGestureRecord;

// One stop of the options' list "bq.tool.gradient.stops".
struct RasterGradientStop {
  double offset = 0;      // 0…1
  std::uint32_t rgb = 0;  // 0xRRGGBB
  std::uint8_t alpha = 255;
  bool operator==(const RasterGradientStop&) const = default;
};

// The JSON array of {"offset", "color": "#RRGGBB", optional "opacity" 0…1};
// none for empty text, a malformed element or fewer than two stops.
std::optional<std::vector<RasterGradientStop>> raster_gradient_stops(std::string_view json);

// A drag point rounded to the whole pixel (halves away from zero).
std::int32_t raster_whole_pixel(double v);

// The drag's end for the current modifiers: Shift turns the vector from
// the press to horizontal, vertical or 45°.
WexoPoint raster_constrained_end(const RasterGestureRecord& record, std::uint64_t flags);

class RasterGradientTool {
 public:
  explicit RasterGradientTool(RasterToolCanvas& canvas) : canvas_(canvas) {}

  // Draws the ramp of a drag that moved.
  void commit(const RasterGestureRecord& record, std::uint64_t flags);

 private:
  RasterToolCanvas& canvas_;
};

}  // namespace skiabridge
