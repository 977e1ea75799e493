#pragma once

// Non-local means on one float plane: every pixel becomes a weighted mean
// of the pixels in a square search window around it, each weighted by how
// much the patch around it resembles the patch around the pixel filtered.
// Distances and thresholds are in the plane's units (0..1 for bytes / 255).

#include <cstdint>
#include <string>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

struct NLMOptions {
  std::int32_t patch_radius = 2;   // limited to 0..8
  std::int32_t search_radius = 3;  // limited to 0..32; below 1 the filter copies
  double h = 0.05;                 // distances are divided by h squared
  double sigma = 0;                // 2 sigma^2 is taken off every patch distance
  std::int32_t threads = 0;        // 0 or less: every worker
};

// dst (the source's size, not its samples) receives the filtered plane.
// A refused call leaves it untouched; when the bands' scratch cannot be had
// ("nlm_f32: out of memory") it may be partly written.
bool nlm_f32(const ConstPlaneF& src, const NLMOptions& options, const PlaneF& dst, std::string* error);

// The weight of one patch distance, as the filter gives it.
float nlm_weight(double distance, double sigma, double h);

}  // namespace photodoc::fast
