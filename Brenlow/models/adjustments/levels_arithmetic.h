#pragma once

// The Levels band arithmetic the Levels dialog, palette and commands share:
// the gray point from a gamma and back, identity tests, and the automatic
// black and white input levels of a histogram. A band keeps both its gray
// point and its gamma (hundredths); the gray point lies 2^(-gamma / 100) of
// the way from black to white. Pure functions.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

// Gamma in hundredths, 10 to 9999, of a gray point between black and
// white; 100 when they are out of order or the gray point is the middle.
std::int32_t levelsGammaFromGray(std::int32_t black, std::int32_t gray, std::int32_t white);
// The gray point of `gamma` (hundredths) strictly between black and white.
std::int32_t levelsGrayFromGamma(std::int32_t black, std::int32_t white, std::int32_t gamma);
bool isIdentityLevelsBands(const std::vector<WexoAdjLevelsBandValue>& bands);
// Clip amounts in tenths of a percent; none when the histogram is empty or
// the range would be narrower than two levels.
std::optional<std::pair<std::int32_t, std::int32_t>> levelsAutoRange(const std::vector<std::uint32_t>& histogram,
                                                                     double blackClip, double whiteClip);

}  // namespace brenlow
