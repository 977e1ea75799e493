/*
 * Turns the dialogs' conversion settings into the engine's record, limiting ranged numbers and
 * mapping integer choices onto engine enums, while the resolutions and the screen angle pass
 * through unchanged.
 */
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"

#include <algorithm>

namespace skiabridge {

photodoc::mode_ops::ConvertOptions wexo_convert_options(const WexoDivuzConvertOptions& options) {
  namespace ops = photodoc::mode_ops;
  ops::ConvertOptions out;
  out.indexed_bits = std::clamp(options.indexedBits, 3, 8);
  // Compared unsigned: negative values count as large ones.
  const auto at_most = [](std::int64_t value, std::uint64_t top) {
    // The cast turns -1 into the largest 64-bit value, so a palette of -1 ends at 3, just as 9
    // does.
    return static_cast<std::uint64_t>(value) > top ? top : static_cast<std::uint64_t>(value);
  };
  out.indexed_palette = static_cast<ops::IndexedPalette>(at_most(options.indexedPalette, 3));
  out.indexed_dither = options.indexedDither == 0 || options.indexedDither == 1
                           ? static_cast<ops::IndexedDither>(options.indexedDither)
                           : ops::IndexedDither::Diffusion;
  out.bitmap_method = static_cast<ops::BitmapMethod>(at_most(options.bitmapMethod, 4));
  out.bitmap_input_dpi = options.bitmapInputDpi;
  out.bitmap_output_dpi = options.bitmapOutputDpi;
  // Zero, negative and NaN frequencies fail this test and take 53.
  out.screen_frequency = options.screenFrequency > 0 ? options.screenFrequency : 53.0;
  out.screen_angle = options.screenAngle;
  out.screen_shape = static_cast<ops::HalftoneShape>(at_most(options.screenShape, 4));
  out.size_ratio = std::clamp(options.sizeRatio, 1, 16);
  // The seventh entry has its own range: 50 stays 50 there but becomes 70 in the first six.
  for (int i = 0; i < 7; ++i)
    out.separation.ink_percent[i] = i < 6 ? std::clamp(options.sepInkPercent[i], 70, 100)
                                          : std::clamp(options.sepInkPercent[i], 30, 70);
  out.separation.gamma_x100 = std::clamp(options.sepGammaX100, 100, 220);
  // Zero means off and must skip the clamp, which would raise it to 200.
  out.separation.ink_maximum = options.sepInkMaximum == 0 ? 0 : std::clamp(options.sepInkMaximum, 200, 400);
  out.separation.uca_percent = std::clamp(options.sepUCAPercent, 0, 100);
  return out;
}

}  // namespace skiabridge
