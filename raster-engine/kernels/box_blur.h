#pragma once

// Average and Box Blur of one 8-bit plane. Average fills the rect with the
// rounded mean of its samples; Box Blur gives every sample the exactly
// rounded mean of the (2 radius + 1)² square around it, through running
// sums across and down. Samples beyond the rect but inside the plane are
// real neighbours; beyond the plane the edge samples repeat.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// The rounded mean of the rect's samples into *out (when given).
bool average_value_u8(const View8& source, const IRect& rect, std::uint8_t* out, std::string* error);
bool average_u8(const View8& source, const View8& destination, const IRect& rect, std::string* error);

// radius 0..999; 0 copies.
bool box_blur_u8(const View8& source, const View8& destination, const IRect& rect, int radius, std::string* error);

}  // namespace photodoc::fast
