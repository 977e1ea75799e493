#pragma once

// The straighten tool: a line drawn along something that should be level
// or plumb turns the document by the small angle that makes it so, cropped
// to the largest level rectangle, as one step. Main thread only.

#include <cstdint>
#include <optional>

namespace skiabridge {

class RasterToolCanvas;
struct RasterGestureRecord;

// The correction for a line from (x0, y0) to (x1, y1) in document pixels:
// the turn that makes it horizontal or vertical, whichever is nearer;
// none for a line under a pixel long or a correction under 0.05°.
std::optional<double> raster_straighten_correction(double x0, double y0, double x1, double y1);

class RasterStraightenTool {
 public:
  explicit RasterStraightenTool(RasterToolCanvas& canvas) : canvas_(canvas) {}

  void commit(const RasterGestureRecord& record);

 private:
  RasterToolCanvas& canvas_;
};

}  // namespace skiabridge
