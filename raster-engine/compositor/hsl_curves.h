#pragma once

// The HSL-curves colour filter: hue shift and saturation / lightness gains read
// from a 256 × 8 table, as the HSL Curves adjustment builds it.

#include <array>

#include "raster-engine/compositor/color_filter.h"

namespace photodoc {

// Row-major 8 rows of 256 values. Row 0: hue shift against hue, stored as
// shift / 512 + 0.5 (shift in 1/256 turn). Rows 1…5: gains stored divided by 4:
// saturation against hue, lightness against hue, saturation against
// lightness, saturation against saturation, lightness against saturation.
// Rows 6 and 7 are not read.
using HslCurvesTable = std::array<float, 256 * 8>;

ColorFilterRef hsl_curves_filter(const HslCurvesTable& table);

// The table of six curves of 256 values back to back, in the order of rows 0
// to 5 (the hue shift in 1/256 turn, then the five gains): the shift clamped
// to -128..128, the gains to 0..4, rows 6 and 7 zero.
HslCurvesTable hsl_curves_table(const float* curves);

// Blend If on the layer's own colour as a filter: every channel, alpha
// included, scaled by the coverage of the channel value.
ColorFilterRef blend_if_self_filter(const std::array<std::uint8_t, 4>& stops, int channel);

}  // namespace photodoc
