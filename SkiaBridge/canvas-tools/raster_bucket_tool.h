#pragma once

// The Paint Bucket on the raster canvas: a press fills the region around
// the pressed pixel at once, with the toolbox foreground or the defined
// pattern, on the layer's pixels or the targeted mask or channel, as one
// step; its options are read at the press. Main thread only.

#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class RasterToolCanvas;

class RasterBucketTool {
 public:
  explicit RasterBucketTool(RasterToolCanvas& canvas) : canvas_(canvas) {}

  // The fill at document point `doc`; a refusal beeps or is reported.
  void fillAt(WexoPoint doc);

 private:
  RasterToolCanvas& canvas_;
};

}  // namespace skiabridge
