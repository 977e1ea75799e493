#pragma once

// The eight fixed 3 x 3 filters of one channel plane: Blur to Trace Contour.
// Neighbours outside the rect are read from the plane; beyond the plane the
// edge samples repeat.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class Conv3x3 : std::uint8_t {
  blur = 0,           // 0 1 0 / 1 4 1 / 0 1 0, divisor 8
  blur_more = 1,      // 1 2 1 / 2 2 2 / 1 2 1, divisor 14
  sharpen = 2,        // 0 -1 0 / -1 8 -1 / 0 -1 0, divisor 4, clamped
  sharpen_more = 3,   // -1 -1 -1 / -1 12 -1 / -1 -1 -1, divisor 4, clamped
  sharpen_edges = 4,  // Sharpen where the Sobel magnitude is high
  despeckle = 5,      // Blur More where the Sobel magnitude is low
  find_edges = 6,     // Sobel magnitude
  trace_contour = 7,  // full scale where the plane crosses `level`, 0 elsewhere
};

// level (0…255, or 0…65535 for 16 bits, checked for every kind) and upper
// matter to trace_contour only: with upper, samples at or below the level
// beside one above it are on the contour; without, samples at or above it
// beside one below it.
bool conv3x3_u8(const View8& source, const View8& destination, const IRect& rect, Conv3x3 kind, int level,
                bool upper, std::string* error);
bool conv3x3_u16(const View16& source, const View16& destination, const IRect& rect, Conv3x3 kind, int level,
                 bool upper, std::string* error);

}  // namespace photodoc::fast
