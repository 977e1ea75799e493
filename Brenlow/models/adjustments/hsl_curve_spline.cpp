/*
 * Samples the six HSL curves into 256-entry tables and builds the histograms they can be compared
 * with. hslCurveLookupTables runs each curve through hslCurveSamples, which sorts, thins and
 * extends the knots, and then through monotoneSamples, which interpolates them without overshoot.
 * A sample of 0.5 is the neutral value throughout, so an empty curve yields 0.5 everywhere. The
 * point list functions flatten a curve set to (curve, x, y) triples and read it back.
 */
#include "Brenlow/models/adjustments/hsl_curve_spline.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

constexpr double kMinSpacing = 1.0 / 512.0;
constexpr double kStepFloor = 1e-6;
constexpr double kFlatSlope = 1e-12;

// std::clamp would hand NaN back, so NaN becomes 0 first.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

const std::array<WexoHSLCurveModeInfo, kHSLCurveCount>& hslCurveModes() {
  using M = WexoHSLCurveMode;
  static const std::array<WexoHSLCurveModeInfo, kHSLCurveCount> modes = {{
      {M::hueVsHue, "Hue Vs Hue", "H\u00B7H", "Input Hue", "Hue Rotate", 0},
      {M::hueVsSat, "Hue Vs Sat", "H\u00B7S", "Input Hue", "Saturation", 0},
      {M::hueVsLum, "Hue Vs Lum", "H\u00B7L", "Input Hue", "Lum Gain", 0},
      {M::lumVsSat, "Lum Vs Sat", "L\u00B7S", "Input Lum", "Saturation", 2},
      {M::satVsSat, "Sat Vs Sat", "S\u00B7S", "Input Sat", "Output Sat", 1},
      {M::satVsLum, "Sat Vs Lum", "S\u00B7L", "Input Sat", "Lum", 1},
  }};
  return modes;
}

const WexoHSLCurveModeInfo& hslCurveModeInfo(WexoHSLCurveMode mode) {
  // The mode's value is the row index, so the rows of hslCurveModes must stay in enum order.
  // Values out of range take the nearest row.
  const int i = std::clamp(static_cast<int>(mode), 0, kHSLCurveCount - 1);
  return hslCurveModes()[static_cast<std::size_t>(i)];
}

std::vector<double> monotoneSamples(const std::vector<WexoHSLCurvePoint>& p) {
  if (p.empty()) return std::vector<double>(256, 0.5);
  if (p.size() == 1) return std::vector<double>(256, clamp01(p[0].y));
  const std::size_t n = p.size();
  std::vector<double> h(n - 1), delta(n - 1), m(n);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    // Points must arrive sorted by x. The floor keeps two knots at the same x from dividing by
    // zero.
    h[k] = std::max(p[k + 1].x - p[k].x, kStepFloor);
    delta[k] = (p[k + 1].y - p[k].y) / h[k];
  }
  m[0] = delta[0];
  m[n - 1] = delta[n - 2];
  // Where the direction changes the slope is 0, which keeps a peak or dip at its knot.
  for (std::size_t k = 1; k + 1 < n; ++k) m[k] = delta[k - 1] * delta[k] <= 0 ? 0.0 : (delta[k - 1] + delta[k]) / 2;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (std::fabs(delta[k]) < kFlatSlope) {
      m[k] = m[k + 1] = 0;
      continue;
    }
    const double a = m[k] / delta[k], b = m[k + 1] / delta[k];
    const double s = a * a + b * b;
    // Slopes relative to the chord are held within a circle of radius 3, so the cubic stays
    // monotone. With a = 4 and b = 0, tau is 0.75 and a becomes 3. Scaling only shrinks slopes, so
    // segments already handled stay within the limit.
    if (s > 9) {
      const double tau = 3 / std::sqrt(s);
      m[k] = tau * a * delta[k];
      m[k + 1] = tau * b * delta[k];
    }
  }
  std::vector<double> out(256);
  for (int j = 0; j < 256; ++j) {
    const double t = j / 255.0;
    double v;
    if (t <= p.front().x) {
      v = p.front().y;
    } else if (t >= p.back().x) {
      v = p.back().y;
    } else {
      // k stops at n − 2, the last segment, so knot k + 1 exists.
      std::size_t k = 0;
      while (k + 2 < n && t > p[k + 1].x) ++k;
      const double s = (t - p[k].x) / h[k];
      const double u = 1 - s;
      v = p[k].y * u * u * (1 + 2 * s) + h[k] * m[k] * s * u * u + p[k + 1].y * s * s * (3 - 2 * s) +
          h[k] * m[k + 1] * s * s * (s - 1);
    }
    out[static_cast<std::size_t>(j)] = clamp01(v);
  }
  return out;
}

std::vector<double> hslCurveSamples(WexoHSLCurveMode mode, const std::vector<WexoHSLCurvePoint>& points) {
  if (points.empty()) return std::vector<double>(256, 0.5);
  std::vector<WexoHSLCurvePoint> sorted = points;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  std::vector<WexoHSLCurvePoint> kept;
  for (const WexoHSLCurvePoint& q : sorted) {
    // Of knots at the same x the first in the input wins, since stable_sort keeps their order and
    // the later ones fail the spacing test.
    if (kept.empty() || q.x - kept.back().x > kMinSpacing) kept.push_back(q);
  }
  std::vector<WexoHSLCurvePoint> list;
  if (isHueMode(mode)) {
    // Copies one turn to either side make the curve wrap. Knots at 0.1 and 0.9 put x = 0 between
    // −0.1 and 0.1, and x = 1 between 0.9 and 1.1, with matching values.
    for (double shift : {-1.0, 0.0, 1.0}) {
      for (const WexoHSLCurvePoint& q : kept) list.push_back({q.x + shift, q.y});
    }
  } else {
    if (kept.front().x > 0) list.push_back({0, kept.front().y});
    list.insert(list.end(), kept.begin(), kept.end());
    if (kept.back().x < 1) list.push_back({1, kept.back().y});
  }
  return monotoneSamples(list);
}

std::vector<float> hslCurveLookupTables(const WexoHSLCurveSet& curves) {
  std::vector<float> tables(static_cast<std::size_t>(kHSLCurveCount) * 256);
  for (int c = 0; c < kHSLCurveCount; ++c) {
    const std::vector<double> s = hslCurveSamples(static_cast<WexoHSLCurveMode>(c), curves[static_cast<std::size_t>(c)]);
    for (std::size_t j = 0; j < 256; ++j) {
      // Curve 0 becomes a rotation in 256ths of a turn: samples 0, 0.5 and 1 give −64, 0 and 64,
      // or ±90 degrees. The others become gains from 0 to 2, with 0.5 giving 1.
      const double v = c == 0 ? (s[j] - 0.5) * 180.0 * 256.0 / 360.0 : std::max(0.0, 2 * s[j]);
      tables[static_cast<std::size_t>(c) * 256 + j] = static_cast<float>(v);
    }
  }
  return tables;
}

bool hslCurvesAreIdentity(const WexoHSLCurveSet& curves) {
  for (const auto& curve : curves) {
    for (const WexoHSLCurvePoint& p : curve) {
      if (std::fabs(p.y - 0.5) >= 0.0005) return false;
    }
  }
  return true;
}

std::vector<float> hslCurvePointList(const WexoHSLCurveSet& curves) {
  std::vector<float> list;
  for (int c = 0; c < kHSLCurveCount; ++c) {
    for (const WexoHSLCurvePoint& p : curves[static_cast<std::size_t>(c)]) {
      list.push_back(static_cast<float>(c));
      list.push_back(static_cast<float>(p.x));
      list.push_back(static_cast<float>(p.y));
    }
  }
  return list;
}

WexoHSLCurveSet hslCurvesFromPointList(const std::vector<float>& triples) {
  WexoHSLCurveSet curves;
  for (std::size_t i = 0; i + 2 < triples.size(); i += 3) {
    const float index = triples[i];
    // Checked before the cast, which is undefined for values that do not fit. A fractional index
    // is truncated, so 2.7 goes to curve 2.
    if (!std::isfinite(index) || index < 0 || index > 5) continue;
    const auto c = static_cast<std::size_t>(index);
    curves[c].push_back({clamp01(triples[i + 1]), clamp01(triples[i + 2])});
  }
  return curves;
}

WexoHSLHistograms accumulateHSLHistograms(const std::uint8_t* rgba, std::int64_t width, std::int64_t height) {
  WexoHSLHistograms out;
  if (!rgba || width < 1 || height < 1) return out;
  const std::int64_t count = width * height;
  for (std::int64_t i = 0; i < count; ++i) {
    // The buffer must hold 4 bytes for each of width × height pixels, since its length is not
    // known here.
    const std::uint8_t* px = rgba + i * 4;
    if (px[3] < 8) continue;
    const int r = px[0], g = px[1], b = px[2];
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    ++out.luminance[static_cast<std::size_t>((mx + mn) / 2)];
    int sat = 0;
    if (mx != mn) {
      const int sum = mx + mn;
      int divisor = 1;
      if (sum >= 2 && sum <= 255) divisor = sum;
      else if (sum >= 256 && sum < 510) divisor = 510 - sum;
      // For (200, 150, 100) the sum is 300 and the divisor 210, so the saturation is 100 × 255 /
      // 210 = 121. Its hue is then 0.5 of 6, which lands in bin 21.
      sat = std::min(255, (mx - mn) * 255 / divisor);
    }
    ++out.saturation[static_cast<std::size_t>(sat)];
    // Grey and nearly grey pixels count in the other two histograms but not in hue, where small
    // channel differences would swing the result.
    if (mx == mn || sat <= 12) continue;
    // In floating point: integer division would leave six hues only.
    const double delta = mx - mn;
    double h;
    if (r >= std::max(g, b)) {
      h = std::fmod((g - b) / delta, 6.0);
      // fmod keeps the sign of its first argument, so reds leaning to blue come out negative and
      // are moved up by a full turn.
      if (h < 0) h += 6;
    } else if (g == mx) {
      h = (b - r) / delta + 2;
    } else {
      h = (r - g) / delta + 4;
    }
    const int bin = std::clamp(static_cast<int>(h / 6 * 255 + 0.5), 0, 255);
    ++out.hue[static_cast<std::size_t>(bin)];
  }
  return out;
}

}  // namespace brenlow
