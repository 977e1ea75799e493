/*
 * Renders two screens whose patterns are anchored at the rect's top-left corner, not the plane's.
 * Color Halftone first fills a table with one dot radius per lattice point, then lets the bands
 * draw pixels from that table, so the table must be complete before they start. Dot Screen needs
 * no table: each pixel depends on its own source value and position alone.
 */
#include "raster-engine/kernels/halftone_screens.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/cell_filters.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

bool color_halftone_u8(const View8& source, const View8& destination, const IRect& rect, double max_radius,
                       double angle, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  // Written as a negated range test so that NaN is refused as well.
  if (!(max_radius >= 4 && max_radius <= 127)) return refuse(error, "the Color Halftone max radius must be 4…127");
  // With this pitch a full dot's area, pi times max_radius squared, equals the cell's area p
  // squared: radius 4 gives p of about 7.09 and both areas about 50.3.
  const double p = max_radius * 1.7724538509055159;
  const double t = angle * kPi / 180, sn = std::sin(t), cs = std::cos(t);
  auto u_of = [&](double x, double y) { return (x * cs + y * sn) / p; };
  auto v_of = [&](double x, double y) { return (-x * sn + y * cs) / p; };
  const double w1 = rect.width() - 1, h1 = rect.height() - 1;
  // Lattice coordinates are linear in x and y, so their extremes over the rect lie at its corners.
  // One more lattice point per side leaves room for dots centred just outside.
  const double us[4] = {u_of(0, 0), u_of(w1, 0), u_of(0, h1), u_of(w1, h1)};
  const double vs[4] = {v_of(0, 0), v_of(w1, 0), v_of(0, h1), v_of(w1, h1)};
  const double a_lo = std::floor(*std::min_element(us, us + 4)) - 1, a_hi = std::ceil(*std::max_element(us, us + 4)) + 1;
  const double b_lo = std::floor(*std::min_element(vs, vs + 4)) - 1, b_hi = std::ceil(*std::max_element(vs, vs + 4)) + 1;
  // An angle that is not finite makes the bounds NaN, fails these comparisons and is refused here,
  // before the casts to integers.
  if (!(a_lo <= a_hi && b_lo <= b_hi)) return refuse(error, "Color Halftone: the screen is empty");
  const auto a0 = static_cast<std::int64_t>(a_lo), a1 = static_cast<std::int64_t>(a_hi);
  const auto b0 = static_cast<std::int64_t>(b_lo), b1 = static_cast<std::int64_t>(b_hi);
  const std::int64_t row_length = a1 - a0 + 1;
  std::vector<float> radii;
  try {
    radii.resize(static_cast<std::size_t>(row_length * (b1 - b0 + 1)));
  } catch (const std::bad_alloc&) {
    return refuse(error, "Color Halftone: could not allocate the dot table");
  }
  for (std::int64_t b = b0; b <= b1; ++b)
    for (std::int64_t a = a0; a <= a1; ++a) {
      // The inverse of u_of and v_of: lattice point (a, b) back to rect pixels. The square root
      // below makes the dot's area, not its radius, follow darkness: a mean of 191.25 leaves a
      // quarter of the ink and half the radius.
      const double x = p * (a * cs - b * sn), y = p * (a * sn + b * cs);
      const double m = cell_mean(source, rect, x, y, p);
      radii[static_cast<std::size_t>((b - b0) * row_length + (a - a0))] =
          static_cast<float>(max_radius * std::sqrt(std::max(1 - m / 255, 0.0)));
    }
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        // The nearest lattice point and its eight neighbours are tried, since a dot of up to 0.56
        // p can cross into the next cell.
        const auto ua = static_cast<std::int64_t>(std::round(u_of(j, i)));
        const auto vb = static_cast<std::int64_t>(std::round(v_of(j, i)));
        double o = 0;
        for (std::int64_t b = vb - 1; b <= vb + 1 && o < 1; ++b) {
          if (b < b0 || b > b1) continue;
          for (std::int64_t a = ua - 1; a <= ua + 1; ++a) {
            if (a < a0 || a > a1) continue;
            const double r = radii[static_cast<std::size_t>((b - b0) * row_length + (a - a0))];
            if (r <= 0) continue;
            const double dx = j - p * (a * cs - b * sn), dy = i - p * (a * sn + b * cs);
            // Coverage falls from 1 to 0 over one pixel at the rim: a dot of radius 5 is solid up
            // to distance 4.5, half ink at 5 and gone at 5.5. The largest coverage wins, so
            // overlapping dots do not add up.
            const double c = r + 0.5 - std::sqrt(dx * dx + dy * dy);
            if (c > o) o = std::min(c, 1.0);
          }
        }
        out[j] = o <= 0 ? 255 : static_cast<std::uint8_t>(std::clamp(std::round((1 - o) * 255), 0.0, 255.0));
      }
    }
  });
  return true;
}

bool dot_screen_u8(const View8& source, const View8& destination, const IRect& rect, double size, double angle,
                   double contrast, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (!(size >= 2 && size <= 100)) return refuse(error, "the Dot Screen size must be 2…100");
  if (!std::isfinite(contrast) || !(contrast > 0)) return refuse(error, "the Dot Screen contrast must be positive");
  const double t = angle * kPi / 180, sn = std::sin(t), cs = std::cos(t);
  const double f = 6.283185307179586 / size;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* in = source.row(rect.top + i) + rect.left;
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const double P = std::sin((j * cs + i * sn) * f), Q = std::sin((-j * sn + i * cs) * f);
        // The sine product swings between -4 and 4 and outweighs the picture except near its
        // zeros. Where it is 0 and contrast is 1, the source value comes back unchanged.
        const double value = 4 * P * Q + contrast * (in[j] / 255.0 - 0.5) + 0.5;
        out[j] = value < 0 ? 0 : static_cast<std::uint8_t>(std::clamp(std::round(std::min(value, 1.0) * 255), 0.0, 255.0));
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast
