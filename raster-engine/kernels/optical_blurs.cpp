/*
 * Computes blurs whose extent changes from pixel to pixel. The radial blur averages evenly spaced
 * bilinear samples along an arc or ray, their number fixed once for the plane from the longest
 * path. The field blur first builds successively blurred, halved copies of the source, then asks
 * field_sigma for each pixel's sigma and blends the two copies whose variances enclose it. Both
 * validate their views first and fall back to a plain copy when nothing would blur.
 */
#include "raster-engine/kernels/optical_blurs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// Bilinear on a plane whose pixel n sits at coordinate n, clamped to it.
double sample_at(const View8& v, double row, double column) {
  const double cy = std::clamp(row, 0.0, static_cast<double>(v.rows - 1));
  const double cx = std::clamp(column, 0.0, static_cast<double>(v.cols - 1));
  const auto y0 = static_cast<std::int32_t>(cy), x0 = static_cast<std::int32_t>(cx);
  // On the last row or column the second neighbour is the first one again, so nothing is read past
  // the plane.
  const std::int32_t y1 = std::min(y0 + 1, v.rows - 1), x1 = std::min(x0 + 1, v.cols - 1);
  const double fy = cy - y0, fx = cx - x0;
  const std::uint8_t* r0 = v.row(y0);
  const std::uint8_t* r1 = v.row(y1);
  const double top = r0[x0] + (r0[x1] - r0[x0]) * fx, bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
  return top + (bottom - top) * fy;
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

double smoothstep(double q) { return q * q * (3 - 2 * q); }

}  // namespace

bool check_views_named(const View8& s, const View8& d, const IRect& rect, const char* name, std::string* error) {
  if (!s.valid() || !d.valid()) return refuse(error, "invalid plane view");
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > s.rows || rect.right > s.cols)
    return refuse(error, std::string(name) + ": the filter rect is not inside the source plane");
  if (d.cols < rect.width() || d.rows < rect.height())
    return refuse(error, std::string(name) + ": the destination plane is smaller than the filter rect");
  return true;
}

// The full span of the path relative to the distance from the centre: an angle in radians for
// Spin, at most 30 degrees, or a change of scale for Zoom, at most 0.5. Amount 10 in Spin gives 3
// degrees, about 0.052.
double radial_blur_strength(const RadialBlurOptions& o) {
  const double a = o.amount > 0 ? std::min(o.amount, 100.0) / 100 : 0;
  if (a == 0) return 0;
  return o.zoom ? a * 0.5 : a * 30 * std::numbers::pi / 180;
}

// The distance to a point is largest at a corner of the rectangle, so four pixels decide it even
// when the centre lies outside the plane.
double max_corner_distance(const RadialBlurOptions& o, int width, int height) {
  if (width < 1 || height < 1) return 0;
  double m = 0;
  for (const double x : {0.0, width - 1.0})
    for (const double y : {0.0, height - 1.0}) m = std::max(m, std::hypot(x - o.center_x, y - o.center_y));
  return m;
}

// e * m is the longest path in pixels; at half a pixel or less the blur is skipped. For a 1001 x
// 1001 plane with a central centre, Spin 10 and Good, m is 707.1 and the path 37.0 pixels, so
// ceil(37.0 / 3) = 13 steps each way and 27 samples. The caps bound the cost, at the price of
// wider spacing.
int radial_blur_steps(const RadialBlurOptions& o, int width, int height) {
  static constexpr double kStep[] = {6, 3, 1.5};
  static constexpr int kCap[] = {16, 48, 160};
  const double e = radial_blur_strength(o), m = max_corner_distance(o, width, height);
  if (e == 0 || !(e * m > 0.5)) return 0;
  const int q = std::min<int>(o.quality, 2);
  const double n = std::ceil(e * m / kStep[q]);
  return n <= 1 ? 1 : static_cast<int>(std::min(n, static_cast<double>(kCap[q])));
}

bool radial_blur_u8(const View8& s, const View8& d, const IRect& rect, const RadialBlurOptions& o, std::string* error) {
  if (!check_views_named(s, d, rect, "Radial Blur", error)) return false;
  // Taken from the whole source, not the rect, so that adjoining rects are sampled alike.
  const int r = radial_blur_steps(o, s.cols, s.rows);
  if (r == 0) {
    copy_rect(s, d, rect);
    return true;
  }
  const double h = radial_blur_strength(o) / 2;
  const int taps = 2 * r + 1;
  std::vector<double> c(static_cast<std::size_t>(taps)), sn(static_cast<std::size_t>(taps));
  for (int k = -r; k <= r; ++k) {
    // Runs from -h to h, with k = 0 on the pixel itself, so the blur is symmetric and does not
    // shift the picture. The factors are the same for every pixel and are therefore tabulated
    // once.
    const double t = h * k / r;
    c[static_cast<std::size_t>(k + r)] = o.zoom ? 1 + t : std::cos(t);
    sn[static_cast<std::size_t>(k + r)] = o.zoom ? 0 : std::sin(t);
  }
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const double dy = rect.top + i - o.center_y;
      std::uint8_t* out = d.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const double dx = rect.left + j - o.center_x;
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
          const double ck = c[static_cast<std::size_t>(k)], sk = sn[static_cast<std::size_t>(k)];
          // Rotates the offset from the centre by the tabulated angle; for Zoom the sine is 0 and
          // this only scales the offset.
          sum += sample_at(s, o.center_y + dy * ck + dx * sk, o.center_x + dx * ck - dy * sk);
        }
        out[j] = to_byte(sum / taps);
      }
    }
  });
  return true;
}

double field_sigma(const SigmaField& f, double x, double y) {
  const double blur = f.blur;
  if (!(blur > 0)) return 0;
  const double a = f.angle * std::numbers::pi / 180, ca = std::cos(a), sa = std::sin(a);
  const double px = x - f.center_x, py = y - f.center_y;
  if (f.iris) {
    const double ix = f.radius_x > 0 ? 1 / f.radius_x : 1, iy = f.radius_y > 0 ? 1 / f.radius_y : 1;
    // The offset in the ellipse's own axes, in units of its half-axes, so that rho is 1 on the
    // outline.
    const double u = (px * ca + py * sa) * ix, v = (-px * sa + py * ca) * iy;
    const double rho = std::fabs(f.power - 2) < 1e-9
                           ? std::sqrt(u * u + v * v)
                           : std::pow(std::pow(std::fabs(u), f.power) + std::pow(std::fabs(v), f.power), 1 / f.power);
    if (rho <= f.inner) return 0;
    // Blur grows from rho = inner to rho = 1. With radius_x 100, angle 0, inner 0.5 and blur 20, a
    // pixel 75 to the right has rho 0.75, q = 0.5 and sigma 10. An inner of 1 or more leaves no
    // transition, and the blur starts at full strength.
    const double falloff = f.inner < 1 ? 1 / (1 - f.inner) : 0;
    if (falloff > 0) return blur * smoothstep(std::clamp((rho - f.inner) * falloff, 0.0, 1.0));
    return blur;
  }
  // Signed distance from the line through the centre at the given angle.
  const double t = -px * sa + py * ca;
  if (std::fabs(t) <= f.band) return 0;
  const double falloff = f.feather > 0 ? 1 / f.feather : 0;
  // Without a feather the blur jumps to full at the band's edge. With band 10 and feather 20, a
  // distance of 15 gives q = 0.25.
  const double q = falloff == 0 ? 1 : std::clamp((std::fabs(t) - f.band) * falloff, 0.0, 1.0);
  return blur * smoothstep(q);
}

int field_blur_reach(const SigmaField& f) {
  const double blur = std::clamp(f.blur, 0.0, 500.0);
  if (!(blur > 0)) return 0;
  // The largest sideways displacement, the kernel radius at the largest sigma, and one pixel for
  // the bilinear neighbour.
  return static_cast<int>(std::floor(blur * std::fabs(f.distortion) * 0.5 + kernel_radius_for(blur) + 1));
}

bool field_blur_u8(const View8& s, const View8& d, const IRect& rect, const SigmaField& field, std::string* error) {
  constexpr const char* kName = "the variable-radius blur";
  if (!check_views_named(s, d, rect, kName, error)) return false;
  const double top_sigma = std::clamp(field.blur, 0.0, 500.0);
  if (!(top_sigma > 0)) {
    copy_rect(s, d, rect);
    return true;
  }
  std::vector<Plane8> owned;
  std::vector<View8> levels{s};
  std::vector<double> variance{0};
  // Variances of successive blurs add up: 0, 2.25, 11.25, 47.25 and so on. Ten levels pass 500²,
  // so the limit does not cut off the largest sigma; a plane that becomes too small ends the
  // cascade sooner.
  for (int i = 1; i <= 10 && variance.back() < top_sigma * top_sigma; ++i) {
    const View8& last = levels.back();
    if (last.cols < 4 || last.rows < 4) break;
    Plane8 blurred = Plane8::allocate(last.rows, last.cols);
    if (!blurred.has_data()) return refuse(error, std::string(kName) + " could not allocate a cascade level");
    if (!gaussian_blur_impl<View8, unsigned short>(last, to_view(blurred), {0, 0, last.rows, last.cols}, 1.5, error))
      return false;
    Plane8 level = Plane8::allocate((last.rows + 1) / 2, (last.cols + 1) / 2);
    if (!level.has_data()) return refuse(error, std::string(kName) + " could not allocate a cascade level");
    for (std::int32_t y = 0; y < level.rows; ++y) {
      // Keeps the even rows and columns, so level pixel n sits at 2n of the level before and
      // coordinates convert by halving alone. Rounding the size up keeps the last even row: 5 rows
      // give 0, 2 and 4.
      const std::uint8_t* in = blurred.row(2 * y);
      std::uint8_t* out = level.row(y);
      for (std::int32_t x = 0; x < level.cols; ++x) out[x] = in[2 * x];
    }
    owned.push_back(std::move(level));
    // Enough for the next round, but a later push_back may relocate the planes, which is why all
    // views are taken again after the loop.
    levels.push_back(to_view(owned.back()));
    // One pixel of the level being blurred spans 2^(i - 1) source pixels, so its sigma of 1.5
    // counts that many times over.
    const double step = 1.5 * std::ldexp(1.0, i - 1);
    variance.push_back(variance.back() + step * step);
  }
  // Views into `owned` stay valid: the vector is not touched again.
  for (std::size_t k = 1; k < levels.size(); ++k) levels[k] = to_view(owned[k - 1]);
  const SigmaField& f = field;
  const double a = field.angle * std::numbers::pi / 180, ca = std::cos(a), sa = std::sin(a);
  const double distortion = std::clamp(field.distortion, -1.0, 1.0);
  const int last = static_cast<int>(levels.size()) - 1;
  fill_rect(d, rect, [&](std::int32_t x, std::int32_t y) -> std::uint8_t {
    const double sigma = field_sigma(f, x, y);
    if (!(sigma > 0)) {
      return s.row(y)[x];
    }
    double row = y, column = x;
    if (!f.iris) {
      const double t = -(x - f.center_x) * sa + (y - f.center_y) * ca;
      const double sign = t < 0 ? -1 : 1;
      // Moves the sampling point along the band's normal, away from the band for positive
      // distortion, by up to half of sigma.
      row += ca * sign * sigma * distortion / 2;
      column -= sa * sign * sigma * distortion / 2;
    }
    const double s2 = sigma * sigma;
    int level = 0;
    while (level < last && variance[static_cast<std::size_t>(level) + 1] <= s2) ++level;
    const double scale = std::ldexp(1.0, -level);
    double value = sample_at(levels[static_cast<std::size_t>(level)], row * scale, column * scale);
    if (level < last) {
      const double v0 = variance[static_cast<std::size_t>(level)], v1 = variance[static_cast<std::size_t>(level) + 1];
      // Blending two blurs blends their variances linearly, so the weight is found in variance,
      // not in sigma. Sigma 5 gives s2 = 25, between 11.25 and 47.25, and w = 0.38.
      const double w = v1 > v0 ? std::clamp((s2 - v0) / (v1 - v0), 0.0, 1.0) : 0.0;
      const double next = sample_at(levels[static_cast<std::size_t>(level) + 1], row * scale / 2, column * scale / 2);
      value += (next - value) * w;
    }
    return to_byte(value);
  });
  return true;
}

}  // namespace photodoc::fast
