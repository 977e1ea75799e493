/*
 * Gives a picture a flat, outlined look: it smooths the planes with a bilateral filter guided by
 * their luminance, rounds that luminance to evenly spaced bands and darkens pixels where the
 * difference of two Gaussian blurs goes negative. cartoon_planes is the entry and turns a failed
 * allocation into an error text; cartoon_body works on float planes covering rect plus a margin,
 * then writes bytes in parallel bands. cartoon_halo gives that margin, so its limits and pass rule
 * have to agree with shape_of.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/bilateral_grid.h"
#include "raster-engine/filters/stylize_kernels.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kName = "Cartoon";

// NaN and both infinities take the fallback, not the nearest limit; std::clamp alone would let NaN
// through.
double limited(double v, double lo, double hi, double fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(v, lo, hi);
}

struct CartoonShape {
  double m;        // smoothing
  int passes;      // bilateral passes
  double g;        // band step
  double f;        // softness
  double e;        // edge strength
  double sigma_e;  // edge sigma
};

CartoonShape shape_of(const CartoonOptions& o) {
  CartoonShape s{};
  s.m = limited(o.smoothing, 0, 10, 0);
  // The same steps at 0 and 3 appear in cartoon_halo; change one without the other and the margin
  // no longer fits the passes.
  s.passes = s.m <= 0 ? 0 : s.m < 3 ? 1 : 2;
  const std::int32_t n = o.levels < 3 ? 2 : std::min(o.levels, 256);
  // n is at least 2, so the divisor is never 0; 8 levels give a step of 1/7.
  s.g = 1.0 / (n - 1);
  s.f = limited(o.softness, 0, 100, 0) / 100;
  s.e = limited(o.edge_strength, 0, 100, 0) / 100;
  s.sigma_e = limited(o.edge_width, 0.3, 10, 0.3);
  return s;
}

bool cartoon_body(const View8* src, const View8* dst, std::int32_t count, const IRect& rect,
                  const CartoonOptions& options, StylizeSpace space, std::string* error) {
  if (!check_joint_planes(src, dst, count, rect, error)) return false;
  const CartoonShape s = shape_of(options);
  const IRect work = stylize_work_area(rect, cartoon_halo(options), src[0]);
  if (work.empty()) return refuse(error, std::string(kName) + ": the work area is empty");
  std::vector<OwnedPlaneF> planes;
  if (!stylize_work_planes(src, count, work, kName, planes, error)) return false;
  OwnedPlaneF lum, smoothed;
  if (!make_work_plane(lum, work.width(), work.height(), error, kName) ||
      !make_work_plane(smoothed, work.width(), work.height(), error, kName))
    return false;
  stylize_luma_of(planes, space, lum.plane);
  const BilateralOptions bilateral{s.m + 1.5, 0.015 * s.m + 0.05, 2, 0};
  for (int pass = 0; pass < s.passes; ++pass) {
    for (OwnedPlaneF& p : planes) {
      if (!bilateral_filter(p.plane, lum.plane, bilateral, smoothed.plane, error)) return false;
      // The filter reads p while it writes, hence the scratch plane; the flat copy relies on rows
      // stored without gaps.
      std::copy_n(smoothed.plane.data, static_cast<std::size_t>(work.width()) * work.height(), p.plane.data);
    }
    // Refreshed only after all planes are done, so one pass uses one guide.
    stylize_luma_of(planes, space, lum.plane);
  }
  OwnedPlaneF b1, b2;
  if (s.e > 0) {
    if (!make_work_plane(b1, work.width(), work.height(), error, kName) ||
        !make_work_plane(b2, work.width(), work.height(), error, kName))
      return false;
    if (!gauss_blur_f(lum.plane, s.sigma_e, b1.plane, 0, error) ||
        !gauss_blur_f(lum.plane, 1.6 * s.sigma_e, b2.plane, 0, error))
      return false;
  }
  const bool lab = count == 3 && space == StylizeSpace::Lab;
  parallel_bands(rect, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::int32_t wy = y - work.top;
      const float* lrow = lum.plane.row(wy);
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        const std::int32_t wx = x - work.left;
        const double h = lrow[wx];
        const double hc = std::isfinite(h) ? std::clamp(h, 0.0, 1.0) : 0.0;
        double l = s.g * std::round(hc / s.g);
        // Softness pulls the value toward the border between two bands. With 8 levels and 40%
        // softness, h = 0.4 rounds to 3/7 = 0.429 and ends near 0.360.
        if (s.f > 0) l += 0.5 * s.g * std::tanh(4 * (h - l) / (s.f * s.g));
        double k = 1;
        if (s.e > 0) {
          const double d = static_cast<double>(b1.plane.row(wy)[wx]) - b2.plane.row(wy)[wx];
          // For d = -0.01, t is 0.62, so at 70% strength k becomes 0.73.
          double t = d >= 0 ? 1 : 1 + std::tanh(40 * d);
          // A NaN difference fails this test and counts as a full line.
          if (!(t >= 0)) t = 0;
          k = 1 - s.e * (1 - std::min(t, 1.0));
        }
        const double delta = l - h;
        for (std::int32_t p = 0; p < count; ++p) {
          const double v = delta + planes[static_cast<std::size_t>(p)].plane.row(wy)[wx];
          dst[p].row(y - rect.top)[x - rect.left] = stylize_byte(static_cast<float>(p > 0 && lab ? v : k * v));
        }
      }
    }
  });
  return true;
}

}  // namespace

std::int32_t cartoon_halo(const CartoonOptions& options) {
  const double m = limited(options.smoothing, 0, 10, 0);
  std::int32_t t = 2;
  if (m > 0) {
    const auto reach = static_cast<std::int32_t>(std::ceil(3 * (m + 1.5)));
    t = (m >= 3 ? 2 * reach : reach) + 2;
  }
  const double w = options.edge_width;
  // 0.48 is 1.6 times the least edge width of 0.3, matching the wider blur.
  const double sigma = std::isfinite(w) && w >= 0.3 ? 1.6 * std::min(w, 10.0) : 0.48;
  return t + gauss_radius(sigma);
}

bool cartoon_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                    const CartoonOptions& options, StylizeSpace space, std::string* error) {
  try {
    return cartoon_body(sources, destinations, count, rect, options, space, error);
  } catch (const std::bad_alloc&) {
    return refuse(error, std::string(kName) + ": out of memory");
  }
}

}  // namespace photodoc::fast
