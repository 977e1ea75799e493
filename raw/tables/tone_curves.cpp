// The tone curve and the six HSL curves, baked into the strips the develop
// program reads.

#include <algorithm>
#include <cmath>
#include <vector>

#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

// One sample more than kHeskCurveLUTMax, so that the last index stands for exactly 1.0.
constexpr int kStrip = kHeskCurveLUTMax + 1;

// Expects rows * kStrip values, one row after another, and writes the same value to red, green and
// blue. Null if the image cannot be allocated.
HeskImageRef strip_image(const float* values, int rows) {
  std::shared_ptr<HeskImage> image = HeskImage::allocate(kStrip, rows);
  if (!image) return nullptr;
  for (int r = 0; r < rows; ++r) {
    std::uint16_t* row = image->mutable_row(r);
    for (int u = 0; u < kStrip; ++u) {
      const std::uint16_t h = float_to_half(values[r * kStrip + u]);
      row[u * 4] = row[u * 4 + 1] = row[u * 4 + 2] = h;
    }
  }
  return image;
}

}  // namespace

// Cubic Hermite through the points, flat outside them; xs must ascend. With points (0, 0), (0.5,
// 0.8), (1, 1) and x = 0.25, t is 0.5 and the slopes are 1.6 and 1, giving 0.1 + 0.4 - 0.0625 =
// 0.4375. The result may overshoot the points, so HeskCurveLUTImage clamps it.
float HeskEvalToneCurve(const float* xs, const float* ys, int count, float x) {
  if (!xs || !ys || count < 2) return x;
  if (x <= xs[0]) return ys[0];
  if (x >= xs[count - 1]) return ys[count - 1];
  // The search stops at count - 2 so that point i + 1 exists.
  int i = 0;
  while (i < count - 2 && !(x <= xs[i + 1])) ++i;
  const float h = std::max(xs[i + 1] - xs[i], 0.00001f);
  const float t = (x - xs[i]) / h;
  // Inner points take the slope between their two neighbours; the end points take the slope of
  // their own segment.
  const float m0 = i > 0 ? (ys[i + 1] - ys[i - 1]) / std::max(xs[i + 1] - xs[i - 1], 0.00001f) : (ys[1] - ys[0]) / h;
  const float m1 = i + 1 < count - 1 ? (ys[i + 2] - ys[i]) / std::max(xs[i + 2] - xs[i], 0.00001f)
                                     : (ys[count - 1] - ys[count - 2]) / h;
  const float t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h * m0 + (-2 * t3 + 3 * t2) * ys[i + 1] +
         (t3 - t2) * h * m1;
}

HeskImageRef HeskCurveLUTImage(const float* xs, const float* ys, int count) {
  if (!xs || !ys || count <= 1) return nullptr;
  float values[korvi::raw::kStrip];
  for (int u = 0; u < korvi::raw::kStrip; ++u)
    values[u] = korvi::raw::clampf(HeskEvalToneCurve(xs, ys, count, float(u) / float(kHeskCurveLUTMax)), 0.0f, 1.0f);
  return korvi::raw::strip_image(values, 1);
}

void HeskBakeHSLCurve(const float* xs, const float* ys, int count, bool periodic, float out[1024]) {
  // 0.5 is the neutral level: HeskBakeHSLCurves reports a change by its distance from it.
  std::fill(out, out + 1024, 0.5f);
  if (!xs || !ys || count <= 0) return;
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < count; ++i)
    if (std::isfinite(xs[i]) && std::isfinite(ys[i]))
      pts.emplace_back(std::clamp(double(xs[i]), 0.0, 1.0), std::clamp(double(ys[i]), 0.0, 1.0));
  // The sort is stable, so of points with equal x the one given first comes first and is the one
  // kept below.
  std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // A point within 1/512 of the last kept one is dropped, which keeps neighbouring kept points
  // from making a nearly vertical segment.
  std::vector<std::pair<double, double>> kept;
  for (const auto& p : pts)
    if (kept.empty() || p.first > kept.back().first + 0.001953125) kept.push_back(p);
  if (kept.empty()) return;
  std::vector<double> x, y;
  // A periodic curve is laid out three times, one unit apart, so the ends of 0..1 see their
  // neighbours across the wrap. A point at 0.9 also stands at -0.1 and 1.9.
  if (periodic) {
    for (int shift : {-1, 0, 1})
      for (const auto& p : kept) {
        x.push_back(p.first + shift);
        y.push_back(p.second);
      }
  } else {
    // An open curve is extended flat to 0 and 1 with the values of its end points.
    if (kept.front().first > 0) {
      x.push_back(0);
      y.push_back(kept.front().second);
    }
    for (const auto& p : kept) {
      x.push_back(p.first);
      y.push_back(p.second);
    }
    if (kept.back().first < 1) {
      x.push_back(1);
      y.push_back(kept.back().second);
    }
  }
  const std::size_t n = x.size();
  // One point means a constant curve, periodic or not. Past this return there are at least two
  // points, so n - 1 segments exist.
  if (kept.size() == 1) {
    std::fill(out, out + 1024, float(kept.front().second));
    return;
  }
  // Monotone cubic (Fritsch-Carlson) tangents.
  std::vector<double> h(n - 1), s(n - 1), m(n);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h[k] = std::max(x[k + 1] - x[k], 0.000001);
    s[k] = (y[k + 1] - y[k]) / h[k];
  }
  m[0] = s[0];
  m[n - 1] = s[n - 2];
  // Where the slope changes sign or is zero the tangent is 0, so the curve does not swing past a
  // peak or a dip.
  for (std::size_t k = 1; k + 1 < n; ++k) m[k] = s[k - 1] * s[k] <= 0 ? 0.0 : (s[k - 1] + s[k]) / 2.0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    // A flat segment needs zero tangents at both ends to stay flat; this also avoids dividing by
    // its slope.
    if (std::fabs(s[k]) < 1e-12) {
      m[k] = m[k + 1] = 0;
      continue;
    }
    // The tangents are measured against the segment's slope and shortened to a circle of radius 3.
    // With a = 4 and b = 3, the sum of squares is 25, tau is 0.6, and they become 2.4 and 1.8.
    const double a = m[k] / s[k], b = m[k + 1] / s[k];
    if (a * a + b * b > 9.0) {
      const double tau = 3.0 / std::sqrt(a * a + b * b);
      m[k] = tau * a * s[k];
      m[k + 1] = tau * b * s[k];
    }
  }
  for (int u = 0; u < 1024; ++u) {
    const double v = double(u) / 1023.0;
    double r;
    if (v < x.front()) {
      r = y.front();
    } else if (v > x.back()) {
      r = y.back();
    } else {
      std::size_t k = 0;
      while (k + 2 < n && !(v <= x[k + 1])) ++k;
      const double t = (v - x[k]) / h[k], t2 = t * t, t3 = t2 * t;
      r = (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h[k] * m[k] + (-2 * t3 + 3 * t2) * y[k + 1] +
          (t3 - t2) * h[k] * m[k + 1];
    }
    out[u] = float(std::clamp(r, 0.0, 1.0));
  }
}

// The packed array holds, per curve, a point count and then that many x, y pairs. The first three
// curves are periodic, the others open. Curves the data does not reach stay at 0.5, and the result
// tells whether any sample left neutral by more than 0.0005.
bool HeskBakeHSLCurves(const float* packed, int count, float out[6144]) {
  std::fill(out, out + 6144, 0.5f);
  int j = 0;
  for (int curve = 0; curve < 6 && packed && j < count; ++curve) {
    long n = std::lround(double(packed[j]));
    // The count is held to the pairs that are really left: with count = 10 and j = 3, at most (10
    // - 3 - 1) / 2 = 3 points are read.
    n = std::clamp(n, 0L, long((count - j - 1) / 2));
    std::vector<float> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (long p = 0; p < n; ++p) {
      xs[std::size_t(p)] = packed[j + 1 + 2 * p];
      ys[std::size_t(p)] = packed[j + 2 + 2 * p];
    }
    HeskBakeHSLCurve(xs.data(), ys.data(), int(n), curve < 3, out + curve * 1024);
    j += 1 + 2 * int(n);
  }
  for (int i = 0; i < 6144; ++i)
    if (std::fabs(out[i] - 0.5f) > 0.0005f) return true;
  return false;
}

// Rows in samples are 1024 apart while strip_image steps by kStrip, so the two must be equal.
HeskImageRef HeskHSLCurvesLUTImage(const float samples[6144]) {
  if (!samples) return nullptr;
  return korvi::raw::strip_image(samples, 6);
}

}  // namespace korvi::raw
