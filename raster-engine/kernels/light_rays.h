#pragma once

// Light and lens colour filters of one plane: Sunrays (rays grown from the
// bright parts of the image towards a centre) and Chromatic Aberration (the
// red and blue planes resampled radially about a centre, green untouched).

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct SunraysOptions {
  double center_x = 50, center_y = 20;  // percent
  double threshold = 200;               // 0..255
  double amount = 100;                  // percent 0..300
  double length = 60;                   // percent of the half-diagonal
  double decay = 30;                    // percent
};

struct ChromaticOptions {
  double amount = 3;  // pixels of shift at the half-diagonal
  double center_x = 50, center_y = 50;  // percent
  bool quadratic = true;
  std::int32_t plane = 0;
};

// max(sqrt(W² + H²) / 2, 1).
float half_diagonal(int width, int height);

bool sunrays_u8(const View8& source, const View8& destination, const IRect& rect, const SunraysOptions& options,
                std::string* error);

// +1 for plane 0 (red), -1 for plane 2 (blue), else 0.
int chromatic_sign(int plane);
// (quadratic ? r² : r) x sign x amount for r clamped to 0..8.
float chromatic_shift(const ChromaticOptions& options, float r);
bool chromatic_aberration_u8(const View8& source, const View8& destination, const IRect& rect,
                             const ChromaticOptions& options, std::string* error);

}  // namespace photodoc::fast
