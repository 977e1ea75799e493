#pragma once

// The operations on tone curves that the Curves dialog, the Curves file
// reader and the adjustment-layer commands share: a curve's 256-entry
// table, adding and moving knots with the editor's spacing rules, smoothing
// down to six knots, the automatic curve of a histogram and the histogram
// drawn behind a band. Curves are lists of knots, normalised after every
// edit and never longer than 16 knots. Pure functions.

#include <cstdint>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

using WexoCurve = std::vector<WexoCurvePoint>;
// Entry v is the output level for input level v; 256 bytes.
using WexoToneTable = std::vector<std::uint8_t>;

inline constexpr std::size_t kMaxCurveKnots = 16;

// The monotone cubic through the normalised knots; fewer than two knots
// give the identity. The raster model's table when it gives 256 bytes.
WexoToneTable curveTable(const WexoCurve& knots);
// Every curve's table is the identity; an empty list is one.
bool isIdentityCurves(const std::vector<WexoCurve>& curves);
// Knots within one level of the new input go first; a curve of 16 knots
// stays as it was.
WexoCurve addingCurveKnot(std::int64_t input, std::int64_t output, const WexoCurve& curve);
// The knot keeps two levels from its neighbours (the next one winning when
// they are close); an index outside the curve changes nothing.
WexoCurve movingCurveKnot(std::size_t index, std::int64_t input, std::int64_t output, const WexoCurve& curve);
// Six knots at 0, 51, 102, 153, 204 and 255 of the smoothed table.
WexoCurve smoothedCurveKnots(const WexoCurve& curve);
// The histogram of `band` seen through the composite curve 0.
std::vector<std::uint32_t> curvesBandHistogram(std::size_t band, const std::vector<std::vector<std::uint32_t>>& histograms,
                                               const std::vector<WexoCurve>& bands);
// (low, 0) and (high, 255) clipping `clip` tenths of a percent of the
// pixels at each end; the identity curve for an empty histogram.
WexoCurve curvesAutoKnots(const std::vector<std::uint32_t>& histogram, double clip);
// (0, 0) and (255, 255).
const WexoCurve& identityCurve();

}  // namespace brenlow
