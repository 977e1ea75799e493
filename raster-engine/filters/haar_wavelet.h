#pragma once

// A small in-place two-dimensional Haar wavelet transform of a float plane
// (Mallat layout: after a level the low half of every row and column comes
// first, and the next level transforms only the low-low corner), its exact
// inverse, soft-threshold shrinkage of the detail, and the noise estimate
// taken from the finest diagonal detail.

#include <cstdint>
#include <string>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

// No noise estimate, and no noise-scaled threshold, is ever smaller.
constexpr float kNoiseFloor = 0.25f / 255.0f;

// Up to `levels` levels, each while both current sides exceed 1.
bool haar_forward(const PlaneF& plane, std::int32_t levels, std::string* error);
bool haar_inverse(const PlaneF& plane, std::int32_t levels, std::string* error);

// Soft-thresholds the detail of up to `levels` levels of a transformed
// plane; nothing for a threshold not above 0, an invalid view or levels < 1.
void haar_shrink(const PlaneF& plane, std::int32_t levels, float threshold);

// Levels to use so that every transformed level is at least 8 x 8.
std::int32_t haar_level_count(std::int32_t width, std::int32_t height, std::int32_t max_levels);

// The median absolute deviation of the finest diagonal detail over 0.6745,
// sampled on at most about a million 2 x 2 blocks; never below kNoiseFloor.
float estimate_noise_sigma(const ConstPlaneF& plane);

// Forward transform, shrinkage, inverse transform.
bool haar_denoise(const PlaneF& plane, std::int32_t levels, std::string* error, float threshold);

}  // namespace photodoc::fast
