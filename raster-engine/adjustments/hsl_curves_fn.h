#pragma once

// The colour function of HSL Curves: six curves of 256 floats that shift hue
// by hue and scale saturation and lightness by hue, lightness or saturation.

#include "raster-engine/adjustments/colour_runners.h"

namespace photodoc::fast {

// Curves in this order, each indexed by 256 steps of its input: 0 hue shift
// by hue (in 1/256 turn), 1 saturation factor by hue, 2 lightness factor by
// hue, 3 saturation factor by lightness, 4 saturation factor by saturation,
// 5 lightness factor by saturation. Null stands for the identity (0 for the
// hue shift, 1 for the factors). Not owned.
struct HslCurvesSpec {
  const float* curves[6] = {};
};

// Copies the curves into one shared block; the function and its copies
// share it, read-only, on any thread.
ColorRowFn hsl_curves_fn(const HslCurvesSpec& spec);

}  // namespace photodoc::fast
