/*
 * Renders two effects on one 8-bit plane. Both entry points check their views and arguments first
 * and refuse before any pixel is written, then compute each output row on its own inside
 * parallel_bands, reading the source at absolute coordinates and writing the destination relative
 * to the rect. The halftone compares a periodic screen level with the pixel's tone. The shadow
 * looks back along precomputed integer steps for the strongest coverage and composites it behind
 * the pixel.
 */
#include "raster-engine/kernels/screen_and_shadow.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

double pattern_level(HalftoneShape shape, double period, double cx, double cy, double x, double y) {
  switch (shape) {
    case HalftoneShape::circle: {
      const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / period;
      return std::fabs(2 * (r - std::floor(r)) - 1);
    }
    case HalftoneShape::dot: {
      // Turns the axes by 45 degrees, then wraps each to the nearest cell centre, which leaves u
      // and v within half a period. The level is the area of the circle through that point as a
      // share of the cell, limited to 1 because the cell corners reach pi / 2.
      double u = (y + x) * 0.7071067811865476, v = (y - x) * 0.7071067811865476;
      u -= period * std::floor(u / period + 0.5);
      v -= period * std::floor(v / period + 0.5);
      return std::min((u * u + v * v) * std::numbers::pi / (period * period), 1.0);
    }
    default:
      return std::fabs(2 * (y / period - std::floor(y / period)) - 1);
  }
}

// Source rect as a view of its own, for copy_rows.
View8 rect_view(const View8& source, const IRect& rect) {
  return {source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
}

}  // namespace

bool halftone_pattern_u8(const View8& s, const View8& d, const IRect& rect, int size, double contrast,
                         HalftoneShape shape, std::uint8_t ink, std::uint8_t paper, std::string* error) {
  if (!check_views(s, d, rect, error)) return false;
  if (size < 1 || size > 12) return refuse(error, "the Halftone Pattern size must be 1…12 px");
  if (!std::isfinite(contrast) || contrast < 0 || contrast > 50)
    return refuse(error, "the Halftone Pattern contrast must be 0…50");
  const double period = size, gain = contrast / 10 + 1;
  const double cx = s.cols / 2.0, cy = s.rows / 2.0;
  const double ink_v = ink, paper_v = paper;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const double y = rect.top + i;
      const std::uint8_t* in = s.row(rect.top + i) + rect.left;
      std::uint8_t* out = d.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const double l = pattern_level(shape, period, cx, cy, rect.left + j, y);
        const double tone = std::clamp((in[j] / 255.0 - 0.5) * gain + 0.5, 0.0, 1.0);
        // A narrow ramp around l == tone softens the edges: t is 0.5 at equality, full ink from
        // 0.0625 above and full paper from 0.0625 below.
        const double t = std::clamp((l - tone) * 8 + 0.5, 0.0, 1.0);
        out[j] = static_cast<std::uint8_t>(std::clamp(std::floor(paper_v + (ink_v - paper_v) * t + 0.5), 0.0, 255.0));
      }
    }
  });
  return true;
}

bool long_shadow_u8(const View8& coverage, const View8& s, const View8& d, const IRect& rect, double angle, int length,
                    std::uint8_t color, int opacity, bool coverage_out, std::string* error) {
  if (!check_views(s, d, rect, error)) return false;
  if (!coverage.valid() || coverage.cols != s.cols || coverage.rows != s.rows)
    return refuse(error, "the Long Shadow coverage plane does not match the source plane");
  // The unsigned cast turns a negative length into a huge one, so a single comparison rejects both
  // ends.
  if (static_cast<unsigned>(length) > 500u) return refuse(error, "the Long Shadow length must be 0…500 px");
  if (!std::isfinite(angle) || std::fabs(angle) > 360) return refuse(error, "the Long Shadow angle must be \u2212360…360°");
  if (static_cast<unsigned>(opacity) > 100u) return refuse(error, "the Long Shadow opacity must be 0…100 %");
  if (length == 0 || opacity == 0) {
    copy_rows(rect_view(s, rect), d, rect.height(), rect.width());
    return true;
  }
  const double radians = angle * std::numbers::pi / 180;
  const double sn = std::sin(radians), cs = std::cos(radians);
  std::vector<int> step_x(static_cast<std::size_t>(length) + 1, 0), step_y(static_cast<std::size_t>(length) + 1, 0);
  for (int k = 1; k <= length; ++k) {
    step_x[static_cast<std::size_t>(k)] = static_cast<int>(std::round(cs * k));
    // Rows grow downwards, hence the minus: at 315 degrees the steps for k = 1, 2, 3 are (1, 1),
    // (1, 1), (2, 2).
    step_y[static_cast<std::size_t>(k)] = static_cast<int>(std::round(-sn * k));
  }
  parallel_bands({0, 0, rect.height(), rect.width()}, length, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::int32_t y = rect.top + i;
      const std::uint8_t* in = s.row(y);
      const std::uint8_t* own = coverage.row(y);
      std::uint8_t* out = d.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const std::int32_t x = rect.left + j;
        int g = 0;
        for (int k = 1; k <= length && g < 255; ++k) {
          const std::int32_t ty = y - step_y[static_cast<std::size_t>(k)];
          const std::int32_t tx = x - step_x[static_cast<std::size_t>(k)];
          // Positions off the plane cast no shadow; they are not clamped to its edge.
          if (ty < 0 || tx < 0 || ty >= coverage.rows || tx >= coverage.cols) continue;
          g = std::max<int>(g, coverage.row(ty)[tx]);
        }
        const int a = own[x];
        // The shadow fills only what the pixel's own coverage leaves open, so m stays within 255.
        // With a 128, g 255 and opacity 50, the faded shadow is 128, l is 64 and m is 192; source
        // 200 over colour 0 then gives 133.
        const int l = (((g * opacity + 50) / 100) * (255 - a) + 127) / 255;
        const int m = a + l;
        // Where m is 0 there is no coverage to divide by, so the source value passes through.
        int value;
        if (coverage_out) value = std::min(m, 255);
        else if (m == 0) value = in[x];
        else value = std::min((in[x] * a + m / 2 + l * color) / m, 255);
        out[j] = static_cast<std::uint8_t>(value);
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast
