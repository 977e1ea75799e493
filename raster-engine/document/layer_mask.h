#pragma once

// The raster mask of a layer: an 8-bit plane over part of the canvas and the
// value that holds everywhere else.

#include <cstdint>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

struct LayerMask {
  Plane8 plane;          // bounds.height() x bounds.width()
  IRect bounds;          // document area the plane covers
  bool enabled = true;
  bool linked = true;    // moves with the layer (key "maskLinked")
  std::uint8_t default_value = 255;  // outside bounds, and new area when the mask grows

  // Grows the mask, without margin, until its bounds hold `rect`; new area
  // takes default_value. False (mask unchanged) when the result would be
  // wider than 30720 or memory runs out.
  bool ensure_covers(const IRect& rect);

  // The mask at document pixel (row, col): the plane byte inside bounds,
  // default_value outside; 255 everywhere when the plane holds no data.
  std::uint8_t value_at(std::int32_t row, std::int32_t col) const;
};

}  // namespace photodoc
