#pragma once

// The position of every pixel of a rectangle along a linear or radial
// gradient, bent by a midpoint, as 8-bit and/or 16-bit ramp values; the
// gradient commands turn these into colours.

#include <cstddef>
#include <cstdint>

#include "raster-engine/document/irect.h"

namespace photodoc::fast {

// Points are pixel indices (x the column, y the row); midpoint in percent,
// clamped to 13…87, 50 leaving the ramp straight.
struct RampSpec {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::uint8_t radial = 0;
  std::int32_t midpoint = 50;
};

// Writes every pixel of `rect` into each output given (first element at
// rect's top-left; strides in elements): ⌊255·t + 0.5⌋ and ⌊65535·t + 0.5⌋.
// Linear t is the clamped projection on the segment (0 for equal points);
// radial t the distance over the segment's length, at most 1 (1 for equal
// points). Row bands on the worker pool.
void gradient_ramp(const RampSpec& spec, const IRect& rect, std::uint8_t* data8, std::ptrdiff_t stride8,
                   std::uint16_t* data16, std::ptrdiff_t stride16);

}  // namespace photodoc::fast
