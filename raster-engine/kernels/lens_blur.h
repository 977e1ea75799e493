#pragma once

// Lens Blur: every pixel becomes the mean of the source over an iris-shaped
// kernel (a circle, or a polygon of 3 to 8 blades with curved sides) whose
// radius may follow a depth plane. Bright values are boosted before the mean
// so out-of-focus highlights bloom, and grain can be put back where the blur
// took it away. Sums run through a prefix table per source row, so a pixel
// costs one lookup pair per kernel row whatever the kernel's width.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct LensBlurOptions {
  double radius = 15;         // pixels, 0..100
  std::int32_t shape = 4;     // 0 circle, 1..6 polygons of 3..8 blades
  double curvature = 0;       // 0..100, how far the sides bulge toward the circle
  double rotation = 0;        // degrees
  std::int32_t depth_source = 0;  // 0 none, 1 transparency, 2 layer mask, 3 alpha channel
  std::int32_t depth_channel = 0;
  double focal_distance = 0;  // the depth value that stays sharp, 0..255
  std::uint8_t invert = 0;
  double brightness = 0;      // specular boost, 0..100
  double threshold = 255;     // the boost applies above this value
  double noise_amount = 0;    // 0..100
  std::uint8_t gaussian = 0;
  std::uint8_t monochrome = 1;
  std::uint32_t seed = 0;
  std::uint8_t plain = 0;  // boost and grain off (the alpha plane)
};

// ceil(r) + 1 for r = clamp(radius, 0, 100) above 0, else 0.
int lens_blur_reach(const LensBlurOptions& options);
// shape + 2 for shapes 1..6, else 0 (the circle).
int iris_blades(int shape);
// The blur radius at a depth value: R |depth - focal| / 255, or R without a
// depth plane (depth below 0).
double depth_radius(const LensBlurOptions& options, int depth);
// floor(min(r, 100) 4 + 0.5) / 4 from 0.5 up, else 0.
double quantize_radius(double radius);
// The iris's horizontal span on kernel row `row` at `radius`, relative to
// the pixel centre; false for an empty row.
bool iris_span(const LensBlurOptions& options, int row, double radius, double* left, double* right);
// The summed width of the iris's rows at `radius`.
double iris_area(const LensBlurOptions& options, double radius);

// depth may be null; when given it has the source's size and is read at the
// same absolute coordinates.
bool lens_blur_u8(const View8& source, const View8& destination, const IRect& rect, const LensBlurOptions& options,
                  const View8* depth, std::string* error);

}  // namespace photodoc::fast
