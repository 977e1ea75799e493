#pragma once

// Glitch: horizontal slice displacement, a per-plane channel shift,
// scanlines, screen curvature, grain and film scratches in four styles. All
// randomness hashes (seed, row, column), so a result does not depend on the
// band split.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct GlitchOptions {
  double amount = 50;       // percent
  std::int32_t style = 0;   // 0 Digital Glitch, 1 VHS, 2 CRT, 3 Old Film
  std::int32_t slices = 12;
  double displacement = 40;  // pixels
  double channel_shift = 8;  // pixels
  double scanlines = 30, noise = 20, curvature = 0;  // percent
  float seed = 1;  // 1..65535
  std::int32_t plane = 0;
};

// The rows a band reads around its own: 0 when nothing moves, else 1048576,
// which stands for the whole plane.
int glitch_margin(const GlitchOptions& options);

bool glitch_u8(const View8& source, const View8& destination, const IRect& rect, const GlitchOptions& options,
               std::string* error);

}  // namespace photodoc::fast
