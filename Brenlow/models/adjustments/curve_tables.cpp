/*
 * Turns curve knots into 256-entry tables and derives new knots from edits, smoothing or a
 * histogram. curveTable is the common path: it asks the raster model first and falls back to the
 * engine's cubic. The identity test, the smoothing and the histogram remapping read its result
 * rather than the knots. Functions that edit knots return a new curve and leave the one passed in
 * as it was.
 */
#include "Brenlow/models/adjustments/curve_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/adjustments/curves.h"

namespace brenlow {

namespace {

// The engine's monotone cubic, for when the raster model gives no table.
WexoToneTable local_curve_table(const WexoCurve& knots) {
  photodoc::pixel_ops::Curve curve;
  for (const WexoCurvePoint& k : normalizedCurveKnots(knots))
    curve.push_back({static_cast<std::int32_t>(k.input), static_cast<std::int32_t>(k.output)});
  WexoToneTable table(256);
  if (curve.size() < 2) return WexoToneTable(identityToneMap().begin(), identityToneMap().end());
  photodoc::pixel_ops::curve_table_from_points(curve, table.data());
  return table;
}

}  // namespace

const WexoCurve& identityCurve() {
  static const WexoCurve curve = {{0, 0}, {255, 255}};
  return curve;
}

WexoToneTable curveTable(const WexoCurve& knots) {
  std::vector<std::int64_t> numbers;
  numbers.reserve(knots.size() * 2);
  for (const WexoCurvePoint& k : knots) {
    numbers.push_back(k.input);
    numbers.push_back(k.output);
  }
  WexoToneTable table = skiabridge::WexoDivuzModel::toneCurveTable(numbers);
  if (table.size() == 256) return table;
  return local_curve_table(knots);
}

bool isIdentityCurves(const std::vector<WexoCurve>& curves) {
  for (const WexoCurve& curve : curves) {
    const WexoToneTable table = curveTable(curve);
    // Tables are compared rather than knots, so a curve with extra knots on the diagonal can count
    // as identity too.
    if (!std::equal(table.begin(), table.end(), identityToneMap().begin())) return false;
  }
  return true;
}

WexoCurve addingCurveKnot(std::int64_t input, std::int64_t output, const WexoCurve& curve) {
  WexoCurve kept;
  for (const WexoCurvePoint& k : curve)
    if (k.input < input - 1 || k.input > input + 1) kept.push_back(k);
  // The count is taken after nearby knots are dropped, so a full curve of 16 can still have one
  // replaced: adding at 100 with a knot at 101 leaves 15 and goes ahead.
  if (kept.size() >= kMaxCurveKnots) return curve;
  kept.push_back({input, output});
  return normalizedCurveKnots(kept);
}

WexoCurve movingCurveKnot(std::size_t index, std::int64_t input, std::int64_t output, const WexoCurve& curve) {
  if (index >= curve.size()) return curve;
  std::int64_t moved = input;
  if (index > 0) moved = std::max(moved, curve[index - 1].input + 2);
  // Applied last, so the upper bound wins: with neighbours at 100 and 103, an input of 90 is first
  // raised to 102, then lowered to 101.
  if (index + 1 < curve.size()) moved = std::min(moved, curve[index + 1].input - 2);
  WexoCurve out = curve;
  out[index] = {moved, output};
  return normalizedCurveKnots(out);
}

WexoCurve smoothedCurveKnots(const WexoCurve& curve) {
  WexoToneTable table = skiabridge::WexoDivuzModel::toneSmoothedTable(curveTable(curve), 8, 2, false);
  if (table.size() != 256) table = curveTable(curve);
  WexoCurve knots;
  for (std::int64_t input : {0, 51, 102, 153, 204, 255})
    knots.push_back({input, table[static_cast<std::size_t>(input)]});
  return normalizedCurveKnots(knots);
}

std::vector<std::uint32_t> curvesBandHistogram(std::size_t band, const std::vector<std::vector<std::uint32_t>>& histograms,
                                               const std::vector<WexoCurve>& bands) {
  std::vector<std::uint32_t> histogram;
  if (band == 0) {
    histogram = histograms.empty() ? std::vector<std::uint32_t>(256, 0) : histograms.front();
  } else {
    histogram = band < histograms.size() ? histograms[band] : std::vector<std::uint32_t>(256, 0);
  }
  if (bands.empty() || histogram.size() != 256) return histogram;
  const WexoToneTable table = curveTable(bands.front());
  if (std::equal(table.begin(), table.end(), identityToneMap().begin())) return histogram;
  std::vector<std::uint32_t> seen(256, 0);
  for (std::size_t v = 0; v < 256; ++v) {
    // Several input levels can map to one output level, so their counts add up in the same bin.
    std::uint32_t& bin = seen[table[v]];
    // Counts saturate rather than wrap.
    bin = histogram[v] > UINT32_MAX - bin ? UINT32_MAX : bin + histogram[v];
  }
  return seen;
}

WexoCurve curvesAutoKnots(const std::vector<std::uint32_t>& histogram, double clip) {
  const std::vector<std::uint32_t> h = histogramBins256(histogram);
  std::uint64_t total = 0;
  for (std::uint32_t c : h) total += c;
  if (total == 0) return identityCurve();
  const double clipCount = std::round(clip * static_cast<double>(total) / 1000.0);
  std::int64_t low = -1;
  std::uint64_t sum = 0;
  // Stopping at 254 leaves room for high above low. If the counts pass the clip only at 255, low
  // stays −1 and the identity is returned.
  for (std::int64_t v = 0; v <= 254; ++v) {
    sum += h[static_cast<std::size_t>(v)];
    if (static_cast<double>(sum) > clipCount) {
      low = v;
      break;
    }
  }
  if (low < 0) return identityCurve();
  // This default stands when the downward scan never passes the clip. With all pixels at level 100
  // and clip 0, the knots land at 100 and 101, so they do not share an input.
  std::int64_t high = low + 1;
  if (low == 254) {
    high = 255;
  } else {
    sum = 0;
    for (std::int64_t v = 255; v >= low + 2; --v) {
      sum += h[static_cast<std::size_t>(v)];
      if (static_cast<double>(sum) > clipCount) {
        high = v;
        break;
      }
    }
  }
  return {{low, 0}, {high, 255}};
}

}  // namespace brenlow
