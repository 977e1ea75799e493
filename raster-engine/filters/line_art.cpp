/*
 * Draws an image as lines by comparing two Gaussian blurs of its luminance, one finer and one
 * wider. The options are first limited to usable ranges, and both the halo and the drawing derive
 * from that same limited shape, so they agree on the reach of the blurs. Luminance is computed
 * over the rect plus halo, blurred twice, and each pair of blurred samples becomes one grey value.
 * The value goes to the first plane and the others are filled to make the result neutral.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/stylize_kernels.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kName = "Line Art";

// Below the range or not finite takes `low`; above it the top.
double at_least(double v, double lo, double hi, double low) {
  return std::isfinite(v) && v >= lo ? std::min(v, hi) : low;
}

struct XDoGShape {
  std::int32_t style;
  double sigma, kappa, p, eps, phi, tone;
};

// Every reader of the options goes through here, which keeps xdog_halo and the blurs on the same
// sigmas. Tone is stored as a percentage and leaves as 0..1.
XDoGShape shape_of(const XDoGOptions& o) {
  XDoGShape s{};
  s.style = std::clamp(o.style, 0, 3);
  s.sigma = at_least(o.sigma, 0.1, 20, 0.1);
  s.kappa = at_least(o.k, 1, 5, 1);
  s.p = at_least(o.sharpness, 0, 200, 0);
  s.eps = at_least(o.threshold, -1, 1, -1);
  s.phi = at_least(o.phi, 0.001, 200, 0.001);
  s.tone = at_least(o.tone, 0, 100, 0) / 100;
  return s;
}

// The style's value of one pixel from the finer blur and the scaled
// difference.
double line_value(const XDoGShape& s, double e, double d) {
  // Style 0 is a hard threshold on the difference alone. Style 3 also demands a luminance of at
  // least a half, so dark areas turn solid black.
  if (s.style == 0) return d >= s.eps ? 1 : 0;
  if (s.style == 3) return e >= 0.5 && d >= s.eps ? 1 : 0;
  double h = 1;
  if (d < s.eps) {
    // Below the threshold the value falls off smoothly, faster for a larger phi. With eps 0, phi
    // 10 and d -0.1 it is 1 + tanh(-1), about 0.238, which is stored as 61.
    h = std::min(1 + std::tanh((d - s.eps) * s.phi), 1.0);
    if (!(h >= 0)) h = 0;
  }
  // Darkens by the missing luminance: tone 0.5 at e 0.2 multiplies by 0.6, while e 1 leaves the
  // value alone.
  if (s.style == 2 && s.tone > 0) h *= 1 - s.tone * (1 - e);
  return h;
}

bool xdog_body(const View8* src, const View8* dst, std::int32_t count, const IRect& rect, const XDoGOptions& options,
               StylizeSpace space, std::string* error) {
  if (!check_joint_planes(src, dst, count, rect, error)) return false;
  const XDoGShape s = shape_of(options);
  // The work area is the rect grown by the halo, so the blurs see real neighbours around the
  // rect's edge.
  const IRect work = stylize_work_area(rect, xdog_halo(options), src[0]);
  if (work.empty()) return refuse(error, std::string(kName) + ": the work area is empty");
  OwnedPlaneF lum, b1, b2;
  if (!make_work_plane(lum, work.width(), work.height(), error, kName) ||
      !make_work_plane(b1, work.width(), work.height(), error, kName) ||
      !make_work_plane(b2, work.width(), work.height(), error, kName))
    return false;
  if (!stylize_luma(src, count, work, space, lum.plane, error)) return false;
  if (!gauss_blur_f(lum.plane, s.sigma, b1.plane, 0, error) ||
      !gauss_blur_f(lum.plane, s.sigma * s.kappa, b2.plane, 0, error))
    return false;
  // Lab needs its own fill: copying the grey value into a and b would tint the picture.
  const bool lab = count == 3 && space == StylizeSpace::Lab;
  parallel_bands(rect, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      // Two origins are in play: the blurred planes start at the work area's corner, the
      // destinations at the rect's corner.
      const float* r1 = b1.plane.row(y - work.top);
      const float* r2 = b2.plane.row(y - work.top);
      std::uint8_t* out0 = dst[0].row(y - rect.top);
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        const double e = r1[x - work.left];
        // Flat areas give 0 and the dark side of an edge a negative value. With sharpness 19, a
        // fine blur of 0.5 and a wide one of 0.505 give -0.1. A kappa of 1 makes both blurs equal,
        // so d is 0 throughout.
        const double d = (s.p + 1) * (e - static_cast<double>(r2[x - work.left]));
        const double v = std::round(line_value(s, e, d) * 255);
        out0[x - rect.left] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
      }
      for (std::int32_t p = 1; p < count; ++p) {
        std::uint8_t* out = dst[p].row(y - rect.top);
        if (lab)
          std::fill_n(out, rect.width(), std::uint8_t{128});
        else
          std::copy_n(out0, rect.width(), out);
      }
    }
  });
  return true;
}

}  // namespace

std::int32_t xdog_halo(const XDoGOptions& options) {
  const XDoGShape s = shape_of(options);
  // The wider of the two blurs sets the reach, as kappa is at least 1.
  return gauss_radius(s.sigma * s.kappa) + 2;
}

bool xdog_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                 const XDoGOptions& options, StylizeSpace space, std::string* error) {
  // Work planes and strings may fail to allocate; callers get that as an ordinary refusal, not an
  // exception.
  try {
    return xdog_body(sources, destinations, count, rect, options, space, error);
  } catch (const std::bad_alloc&) {
    return refuse(error, std::string(kName) + ": out of memory");
  }
}

}  // namespace photodoc::fast
