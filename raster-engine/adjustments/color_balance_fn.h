#pragma once

// The channel curves of Color Balance: for each of red, green and blue a
// black point from the shadow shifts, a white point from the highlight
// shifts and a gamma from the midtone shifts. Only differences between the
// channels of a band count: equal shifts in all three cancel. Offered as
// 8-bit and 16-bit tables, as one curve value, and as a colour function
// that can also keep each pixel's luminance.

#include <cstdint>

#include "raster-engine/adjustments/colour_runners.h"

namespace photodoc::fast {

// Shifts of red, green, blue (cyan-red, magenta-green, yellow-blue axes),
// used clamped to -100..100; a positive shift adds to its channel.
struct ColorBalanceSpec {
  std::int32_t shadows[3] = {};
  std::int32_t midtones[3] = {};
  std::int32_t highlights[3] = {};
  bool preserve_luminosity = false;
};

// Applies the three curves (and, when asked, puts back each pixel's
// luminance 0.3 R + 0.59 G + 0.11 B, clamping to 0..1).
ColorRowFn color_balance_fn(const ColorBalanceSpec& spec);

}  // namespace photodoc::fast

namespace photodoc {

// Entry i of channel c is the curve at i / 255 (i / 65535) scaled to 255
// (65535) and rounded; preserve_luminosity plays no part.
void color_balance_tables_u8(const fast::ColorBalanceSpec& spec, std::uint8_t* red, std::uint8_t* green,
                             std::uint8_t* blue);
void color_balance_tables_u16(const fast::ColorBalanceSpec& spec, std::uint16_t* red, std::uint16_t* green,
                              std::uint16_t* blue);
// The curve of `channel` (clamped to 0..2) at `value`, in 0..1.
float color_balance_value(const fast::ColorBalanceSpec& spec, int channel, float value);

}  // namespace photodoc
