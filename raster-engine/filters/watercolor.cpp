/*
 * Paints a watercolour look from 8-bit planes: it lifts them to float, smooths them along the
 * edges of their luma, then takes each output pixel from a noise-displaced spot and darkens it by
 * a density built from edges and paper grain. Luma is made first, since it guides the smoothing,
 * and again afterwards, since the edge term reads it. Samples are addressed relative to the work
 * area, noise by the pixel's own x and y.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/stylize_kernels.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kName = "Watercolor";

// Not finite or below the range takes `lo`; above it the top.
double limited(double v, double lo, double hi) { return std::isfinite(v) && v >= lo ? std::min(v, hi) : lo; }

struct WatercolorShape {
  double s, w, ws, ed, gr, ps;
};

// w is twice the wobble because it multiplies noise less 0.5: a wobble of 20 gives 40, so noise
// from 0 to 1 moves a sample by at most 20 pixels each way.
WatercolorShape shape_of(const WatercolorOptions& o) {
  return {limited(o.smoothing, 0, 10),    2 * limited(o.wobble, 0, 20),         limited(o.wobble_scale, 4, 200),
          limited(o.edge_darkening, 0, 100) / 100, limited(o.granulation, 0, 100) / 100, limited(o.paper_scale, 2, 100)};
}

// Bilinear sample at work row r, column c, clamped into the plane.
double sample(const PlaneF& p, double r, double c) {
  // A non-finite position becomes 0 before the casts below, which are undefined for NaN. The plane
  // needs at least one row and one column, or the clamp bounds cross.
  r = std::isfinite(r) ? std::clamp(r, 0.0, static_cast<double>(p.height - 1)) : 0;
  c = std::isfinite(c) ? std::clamp(c, 0.0, static_cast<double>(p.width - 1)) : 0;
  const auto r0 = static_cast<std::int32_t>(r), c0 = static_cast<std::int32_t>(c);
  const std::int32_t r1 = std::min(r0 + 1, p.height - 1), c1 = std::min(c0 + 1, p.width - 1);
  const double fr = r - r0, fc = c - c0;
  const float* a = p.row(r0);
  const float* b = p.row(r1);
  const double top = a[c0] + (a[c1] - static_cast<double>(a[c0])) * fc;
  const double bottom = b[c0] + (b[c1] - static_cast<double>(b[c0])) * fc;
  return top + (bottom - top) * fr;
}

bool watercolor_body(const View8* src, const View8* dst, std::int32_t count, const IRect& rect,
                     const WatercolorOptions& options, StylizeSpace space, std::string* error) {
  if (!check_joint_planes(src, dst, count, rect, error)) return false;
  const WatercolorShape s = shape_of(options);
  const IRect work = stylize_work_area(rect, watercolor_halo(options), src[0]);
  if (work.empty()) return refuse(error, std::string(kName) + ": the work area is empty");
  std::vector<OwnedPlaneF> planes;
  if (!stylize_work_planes(src, count, work, kName, planes, error)) return false;
  OwnedPlaneF lum;
  if (!make_work_plane(lum, work.width(), work.height(), error, kName)) return false;
  if (!stylize_luma(src, count, work, space, lum.plane, error)) return false;
  if (s.s > 0) {
    OwnedPlaneF smoothed;
    if (!make_work_plane(smoothed, work.width(), work.height(), error, kName)) return false;
    GuidedOptions guided;
    // Smoothing 5 gives radius 7 and eps 0.07 squared, 0.0049.
    guided.radius = static_cast<std::int32_t>(std::round(s.s)) + 2;
    guided.eps = (0.01 * s.s + 0.02) * (0.01 * s.s + 0.02);
    // The luma stays fixed during this loop, so the planes are smoothed against the same edges.
    // The copy back treats a plane as width x height consecutive samples.
    for (OwnedPlaneF& p : planes) {
      if (!guided_filter(lum.plane, p.plane, guided, smoothed.plane, error)) return false;
      std::copy_n(smoothed.plane.data, static_cast<std::size_t>(work.width()) * work.height(), p.plane.data);
    }
    stylize_luma_of(planes, space, lum.plane);
  }
  // In Lab only plane 0 takes the density; the other two are just displaced.
  const bool lab = count == 3 && space == StylizeSpace::Lab;
  const std::uint32_t seed = options.seed;
  parallel_bands(rect, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        const double qx = value_noise(2, seed ^ 0x9E3779B9u, x, y, s.ws);
        const double qy = value_noise(2, seed ^ 0x85EBCA6Bu, x, y, s.ws);
        // With s.w 8 and noise 0.75 the sample lies 2 columns to the right; subtracting work.left
        // turns it into a plane column.
        const double cx = s.w * (qx - 0.5) + x - work.left;
        const double cy = s.w * (qy - 0.5) + y - work.top;
        double t = 1;
        if (s.ed > 0) {
          const double gx = sample(lum.plane, cy, cx + 1) - sample(lum.plane, cy, cx - 1);
          const double gy = sample(lum.plane, cy + 1, cx) - sample(lum.plane, cy - 1, cx);
          // Doubled and capped at 1: differences of 0.3 and 0.4 have length 0.5 and already reach
          // the full darkening, 1 + s.ed.
          t = 1 + s.ed * std::min(2 * std::sqrt(gx * gx + gy * gy), 1.0);
        }
        if (s.gr > 0) t += 2 * s.gr * (value_noise(3, seed ^ 0x5BF03635u, x, y, s.ps) - 0.5);
        for (std::int32_t k = 0; k < count; ++k) {
          double v = sample(planes[static_cast<std::size_t>(k)].plane, cy, cx);
          if (k == 0 || !lab) {
            // Black and white stay put and midtones move most: v 0.5 with t 1.5 becomes 0.5 * (1 -
            // 0.5 * 0.5) = 0.375. A t below 1, from noise under 0.5, lightens.
            v *= 1 - (t - 1) * (1 - v);
            v = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0;
          }
          dst[k].row(y - rect.top)[x - rect.left] = stylize_byte(static_cast<float>(v));
        }
      }
    }
  });
  return true;
}

}  // namespace

std::int32_t watercolor_halo(const WatercolorOptions& options) {
  // Rounded up so that a fractional reach still gets its pixel: wobble 2.5 and smoothing 3 give 3
  // + 3 + 5 = 11.
  auto part = [](double v, double top) {
    return std::isfinite(v) && v > 0 ? static_cast<std::int32_t>(std::ceil(std::min(v, top))) : 0;
  };
  return part(options.wobble, 20) + part(options.smoothing, 10) + 5;
}

bool watercolor_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                       const WatercolorOptions& options, StylizeSpace space, std::string* error) {
  try {
    return watercolor_body(sources, destinations, count, rect, options, space, error);
  } catch (const std::bad_alloc&) {
    return refuse(error, std::string(kName) + ": out of memory");
  }
}

}  // namespace photodoc::fast
