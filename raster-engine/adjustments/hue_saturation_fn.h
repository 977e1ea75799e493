#pragma once

// The colour function of Hue/Saturation: a master band (hue shift,
// saturation, lightness, or colorize) and six hue ranges centred on red,
// yellow, green, cyan, blue and magenta, each blended in by how close a
// pixel's hue lies to the range's centre. Works in HSL (colour/hsl_hsv.h).

#include <cstddef>
#include <cstdint>

#include "raster-engine/adjustments/colour_runners.h"

namespace photodoc::fast {

// Degrees and percentages as the dialog gives them; every value is used
// clamped: hues to -180..180, saturations and lightnesses to -100..100, the
// master saturation to 0..100 with colorize. Range i is centred on i x 60
// degrees (0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta) and is
// ignored with colorize.
struct HueSatSpec {
  std::int32_t hue = 0;
  std::int32_t saturation = 0;
  std::int32_t lightness = 0;
  bool colorize = false;
  std::int32_t range_hue[6] = {};
  std::int32_t range_saturation[6] = {};
  std::int32_t range_lightness[6] = {};
};

// One prepared band: hue in turns, saturation and lightness in -1..1.
struct HueSatBand {
  bool active = false;
  bool hue_sat_active = false;
  bool colorize = false;
  float hue = 0.0f;
  float saturation = 0.0f;
  float lightness = 0.0f;
};

// The function over red, green and blue runs; it holds its own copy of the
// spec and may run on several threads at once.
ColorRowFn hue_saturation_fn(const HueSatSpec& spec);

// Applies one band in place to n pixels whose HSL values are given (read
// only when the band's hue-and-saturation stage is on).
void apply_hue_sat_band(const HueSatBand& band, const float* hue, const float* saturation, const float* lightness,
                        float* red, float* green, float* blue, std::size_t n);

// Weight 0..1 of range `range` at hue `hue` (turns): 1 within 15 degrees of
// the centre, 0 from 45 degrees, linear between.
float hue_range_weight(int range, float hue);

// Saturation s scaled by amount a in -1..1: a <= 0 scales towards grey, a
// above 0 stretches towards full saturation, a >= 1 saturates fully.
float adjust_saturation(float s, float amount);
// Channel c moved towards white (amount > 0) or black (amount < 0).
float adjust_lightness(float c, float amount);

// The spec as floats: the master block {hue / 360, saturation / 100,
// lightness / 100, colorize 1 or 0}; each of the six range blocks {hue /
// 360, saturation / 100, lightness / 100, active 1 or 0}.
void hue_sat_float_params(const HueSatSpec& spec, float* master, float* ranges);

}  // namespace photodoc::fast
