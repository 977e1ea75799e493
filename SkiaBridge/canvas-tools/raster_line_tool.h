#pragma once

// The Line tool on the raster canvas: the drag from press to release
// (Shift: in steps of 45°) is drawn in the toolbox foreground, with the
// options' width and arrowheads, into the active pixel layer as one step.
// Refused under Quick Mask. Main thread only.

#include <cstdint>

#include "raster-engine/edits/line_tool.h"

namespace skiabridge {

class RasterToolCanvas;
struct RasterGestureRecord;

// The arrowheads for a line `width` pixels wide from the options' percentages
// of the width (a width below 2 counts as 1).
photodoc::ArrowSpec raster_arrow_spec_for_width(std::int32_t width, double widthPercent, double lengthPercent,
                                                double concavityPercent);

class RasterLineTool {
 public:
  explicit RasterLineTool(RasterToolCanvas& canvas) : canvas_(canvas) {}

  // Draws the line of a drag that moved.
  void commit(const RasterGestureRecord& record, std::uint64_t flags);

 private:
  RasterToolCanvas& canvas_;
};

}  // namespace skiabridge
