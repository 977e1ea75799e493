/*
 * Blurs along parallel digital lines with a running sum, so the cost per sample does not grow with
 * the blur length. The angle and distance are first turned into a major axis, a slope and a half
 * length. Each band then tables the rounded offsets and walks every line k that crosses it, where
 * the minor coordinate is u = k + off(m). A sample (m, u) lies on exactly one such line, k = u -
 * off(m), so each destination sample is written once.
 */
#include "raster-engine/kernels/motion_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

namespace {

constexpr double kPi = 3.141592653589793;

// The rule both entries share, for a finite angle and a distance in 1..999.
MotionGeometry direction(int distance, double angle) {
  const double t = angle * kPi / 180;
  const double s = std::sin(t), c = std::cos(t);
  MotionGeometry g;
  g.x_major = std::abs(c) >= std::abs(s);
  double slope = g.x_major ? s / c : c / s;
  if (!std::isfinite(slope)) slope = 0;
  // At 45° the quotient can round to just beyond 1, so it is held to the range the geometry
  // promises.
  g.slope = std::clamp(slope, -1.0, 1.0);
  // Projects half the distance onto the major axis: distance 10 at 45° gives 0.707 * 10 * 0.5 =
  // 3.54, so half is 4 and the window holds 9 samples. Distance 1 gives half 1 at 0° but 0 at 45°.
  g.half = std::max(0, static_cast<std::int32_t>(std::round(std::max(std::abs(c), std::abs(s)) * distance * 0.5)));
  return g;
}

template <typename View>
struct MotionBands {
  using Sample = typename SampleTraits<View>::Sample;

  const View& source;
  const View& destination;
  const IRect& rect;
  MotionGeometry g;
  std::atomic<bool>& ok;

  void operator()(const IRect& band) const {
    const std::int32_t e = g.half;
    std::int32_t m0, m1, u0, u1;
    if (g.x_major) {
      // Bands split the rows, so a band limits the minor coordinate when x is major and the major
      // coordinate otherwise.
      m0 = rect.left, m1 = rect.right, u0 = rect.top + band.top, u1 = rect.top + band.bottom;
    } else {
      m0 = rect.top + band.top, m1 = rect.top + band.bottom, u0 = rect.left, u1 = rect.right;
    }
    // off[m - first] = round(slope * m) for m in m0 - e - 1 .. m1 + e.
    const std::int32_t first = m0 - e - 1;
    std::vector<std::int32_t> table;
    try {
      table.resize(static_cast<std::size_t>(m1 - m0) + 2 * static_cast<std::size_t>(e) + 2);
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    // Offsets come from the absolute coordinate m, not from the band's start, so neighbouring
    // bands follow the same lines and meet without a seam.
    for (std::size_t i = 0; i < table.size(); ++i)
      table[i] = static_cast<std::int32_t>(std::round(g.slope * (first + static_cast<std::int32_t>(i))));
    const std::int32_t* offsets = table.data();
    auto off = [offsets, first](std::int32_t m) { return offsets[m - first]; };
    const bool rising = g.slope >= 0;
    const std::int32_t rows = source.rows, cols = source.cols;
    const std::int32_t window = 2 * e + 1;

    // Offsets only rise or only fall along m, so their extremes sit at the two ends. With u in
    // 0..3 and end offsets 0 and 5, k runs from -5 to 3.
    const std::int32_t k_lo = u0 - std::max(off(m0), off(m1 - 1));
    const std::int32_t k_hi = u1 - 1 - std::min(off(m0), off(m1 - 1));
    for (std::int32_t k = k_lo; k <= k_hi; ++k) {
      // First m in [m0, m1) whose minor coordinate passes `limit` (reaches it
      // when rising, falls below it otherwise).
      auto first_past = [&](std::int32_t limit) {
        // Binary search, valid because the minor coordinate is monotone along the line; returns m1
        // when no m passes.
        std::int32_t lo = m0, hi = m1;
        while (lo < hi) {
          const std::int32_t mid = lo + (hi - lo) / 2;
          const std::int32_t u = k + off(mid);
          if (rising ? u >= limit : u < limit) hi = mid;
          else lo = mid + 1;
        }
        return lo;
      };
      // On a falling line u starts high, so the line enters the band by dropping below u1 and
      // leaves it by dropping below u0.
      const std::int32_t start = rising ? first_past(u0) : first_past(u1);
      const std::int32_t stop = rising ? first_past(u1) : first_past(u0);
      if (start >= stop) continue;
      auto sample = [&](std::int32_t m) -> std::int32_t {
        const std::int32_t u = k + off(m);
        const std::int32_t row = std::clamp(g.x_major ? u : m, 0, rows - 1);
        const std::int32_t col = std::clamp(g.x_major ? m : u, 0, cols - 1);
        return source.row(row)[col];
      };
      std::int32_t sum = 0;
      // The sum fits 32 bits: half is at most 500, and 1001 * 65535 is about 65.6 million.
      for (std::int32_t m = start - e; m <= start + e; ++m) sum += sample(m);
      for (std::int32_t m = start; m < stop; ++m) {
        const std::int32_t u = k + off(m);
        // Adding e rounds to nearest, and the odd window rules out ties: with e = 1, a sum of 5
        // gives 6 / 3 = 2 and a sum of 4 gives 5 / 3 = 1.
        const auto value = static_cast<Sample>((sum + e) / window);
        if (g.x_major) destination.row(u - rect.top)[m - rect.left] = value;
        else destination.row(m - rect.top)[u - rect.left] = value;
        // Slides the window one step. This also runs after the last write, when m + e + 1 can
        // reach m1 + e, which is why the table extends that far.
        sum += sample(m + e + 1) - sample(m - e);
      }
    }
  }
};

}  // namespace

MotionGeometry motion_blur_geometry(int distance, double angle) {
  if (distance <= 0) return {true, 0, 0};
  return direction(std::min(distance, 999), std::isfinite(angle) ? angle : 0.0);
}

template <typename View>
bool motion_blur_impl(const View& source, const View& destination, const IRect& rect, double angle, int distance,
                      std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (distance < 1 || distance > 999) return refuse(error, "the Motion Blur distance must be 1…999 px");
  if (!std::isfinite(angle) || std::abs(angle) > 360) return refuse(error, "the Motion Blur angle must be −360…360°");
  const MotionGeometry g = direction(distance, angle);
  if (g.half < 1) {
    // The view is moved to the rect's corner because the destination is addressed from its own row
    // and column 0.
    const View from{source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
    copy_rows(from, destination, rect.height(), rect.width());
    return true;
  }
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, rect.height(), rect.width()}, g.half + 1,
                 MotionBands<View>{source, destination, rect, g, ok});
  if (!ok) return refuse(error, "could not allocate the Motion Blur offset table");
  return true;
}

template bool motion_blur_impl<View8>(const View8&, const View8&, const IRect&, double, int, std::string*);
template bool motion_blur_impl<View16>(const View16&, const View16&, const IRect&, double, int, std::string*);

bool motion_blur_u8(const View8& source, const View8& destination, const IRect& rect, double angle, int distance,
                    std::string* error) {
  return motion_blur_impl(source, destination, rect, angle, distance, error);
}
bool motion_blur_u16(const View16& source, const View16& destination, const IRect& rect, double angle, int distance,
                     std::string* error) {
  return motion_blur_impl(source, destination, rect, angle, distance, error);
}

}  // namespace photodoc::fast
