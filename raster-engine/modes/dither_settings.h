#pragma once

// The process-wide dither settings of the Bitmap and Indexed conversions.
// Read and replaced whole under one mutex; a conversion reads them once.

#include <cstdint>

namespace photodoc::mode_ops {

struct DitherSettings {
  std::int32_t adaptive_method = 1;    // quantiser of the Adaptive palette
  std::int32_t indexed_kernel = 5;     // diffusion setting of RGB -> Indexed; 0 reads as 5
  std::int32_t strength_percent = 100; // strength of every diffusion and table mapping
  std::int32_t bitmap_kernel = 5;      // diffusion setting of Grayscale -> Bitmap
};

DitherSettings dither_settings();
void set_dither_settings(const DitherSettings& settings);

}  // namespace photodoc::mode_ops
