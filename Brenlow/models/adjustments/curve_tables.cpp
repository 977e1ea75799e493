#include "Brenlow/models/adjustments/curve_tables.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "SkiaBridge/WexoDivuzModel.h"

namespace brenlow {

namespace {

// The same monotone cubic the raster model computes, for when it gives no
// table.
WexoToneTable local_curve_table(const WexoCurve& knots) {
  const WexoCurve k = normalizedCurveKnots(knots);
  WexoToneTable table(identityToneMap().begin(), identityToneMap().end());
  const std::size_t n = k.size();
  if (n < 2) return table;
  std::vector<double> x(n), y(n), delta(n - 1), m(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<double>(k[i].input);
    y[i] = static_cast<double>(k[i].output);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) delta[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
  m[0] = delta[0];
  m[n - 1] = delta[n - 2];
  for (std::size_t i = 1; i + 1 < n; ++i)
    m[i] = delta[i - 1] * delta[i] <= 0 ? 0.0 : (delta[i - 1] + delta[i]) / 2;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (delta[i] == 0) {
      m[i] = m[i + 1] = 0;
      continue;
    }
    const double a = m[i] / delta[i];
    const double b = m[i + 1] / delta[i];
    const double s = a * a + b * b;
    if (s > 9) {
      const double t = 3 / std::sqrt(s);
      m[i] = t * a * delta[i];
      m[i + 1] = t * b * delta[i];
    }
  }
  for (int v = 0; v < 256; ++v) {
    double value;
    if (v <= x[0]) {
      value = y[0];
    } else if (v >= x[n - 1]) {
      value = y[n - 1];
    } else {
      std::size_t i = 0;
      while (x[i + 1] < v) ++i;
      const double h = x[i + 1] - x[i];
      const double s = (v - x[i]) / h;
      const double s2 = s * s, s3 = s2 * s;
      value = (2 * s3 - 3 * s2 + 1) * y[i] + h * (s3 - 2 * s2 + s) * m[i] + (3 * s2 - 2 * s3) * y[i + 1] +
              h * (s3 - s2) * m[i + 1];
    }
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
  }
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
    if (!std::equal(table.begin(), table.end(), identityToneMap().begin())) return false;
  }
  return true;
}

WexoCurve addingCurveKnot(std::int64_t input, std::int64_t output, const WexoCurve& curve) {
  WexoCurve kept;
  for (const WexoCurvePoint& k : curve)
    if (k.input < input - 1 || k.input > input + 1) kept.push_back(k);
  if (kept.size() >= kMaxCurveKnots) return curve;
  kept.push_back({input, output});
  return normalizedCurveKnots(kept);
}

WexoCurve movingCurveKnot(std::size_t index, std::int64_t input, std::int64_t output, const WexoCurve& curve) {
  if (index >= curve.size()) return curve;
  std::int64_t moved = input;
  if (index > 0) moved = std::max(moved, curve[index - 1].input + 2);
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
  for (std::int64_t v = 0; v <= 254; ++v) {
    sum += h[static_cast<std::size_t>(v)];
    if (static_cast<double>(sum) > clipCount) {
      low = v;
      break;
    }
  }
  if (low < 0) return identityCurve();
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
