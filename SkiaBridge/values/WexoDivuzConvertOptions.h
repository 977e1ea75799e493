#pragma once

// What a colour-mode conversion may ask: Indexed palette, Bitmap method and
// halftone screen, and the separation setup. The members hold the
// dialogs' defaults; the conversion clamps each one to its range.

#include <array>
#include <cstdint>

#include "raster-engine/modes/convert_options.h"

namespace skiabridge {

struct WexoDivuzConvertOptions {
  std::int32_t indexedBits = 8;         // 3 to 8
  std::int64_t indexedPalette = 3;      // 0 exact, 1 uniform, 2 system, 3 adaptive
  std::int64_t indexedDither = 2;       // 0 none, 1 pattern, 2 diffusion
  std::int64_t bitmapMethod = 0;        // 0 50% threshold ... 4 custom pattern
  double bitmapInputDpi = 0;            // 0 or less: the document's
  double bitmapOutputDpi = 0;           // 0 or less: the input's
  double screenFrequency = 53;          // lines per inch
  double screenAngle = 45;              // degrees
  std::int64_t screenShape = 0;         // 0 round ... 4 cross
  std::int32_t sizeRatio = 1;           // 1 to 16
  std::array<std::int32_t, 7> sepInkPercent{80, 80, 100, 100, 80, 100, 50};
  std::int32_t sepGammaX100 = 140;      // 100 to 220
  std::int32_t sepInkMaximum = 300;     // percent, 0 off, else 200 to 400
  std::int32_t sepUCAPercent = 0;       // 0 to 100
};

// The engine's record with each member clamped to its range; the facade
// gives no custom palette or pattern.
photodoc::mode_ops::ConvertOptions wexo_convert_options(const WexoDivuzConvertOptions& options);

}  // namespace skiabridge
