/*
 * Resamples a plane through an inverse lens model and, separately, pulls fringe colours along
 * strong edges towards grey. lens_correct_u8 hands lens_source_point to the remap as a
 * displacement field, then multiplies the result in place by lens_vignette_gain, so the brightness
 * step has to come second. defringe_rgb builds a luma plane, takes its local maximum and minimum,
 * and lets their difference decide which pixels may change. Geometry comes from the full source
 * plane while destination rows start at the rect's corner, so rects processed separately share one
 * optical centre.
 */
#include "raster-engine/kernels/lens_correction.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/rank_filter.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::fast {

namespace {

// Limits before converting, since a float outside the byte range has no defined conversion. Halves
// round up: 99.5 gives 100.
std::uint8_t saturated_byte(float v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(std::floor(v + 0.5f));
}

// The weights add up to 100 and the 50 rounds to nearest, so byte inputs stay within 0..255: white
// gives (25500 + 50) / 100 = 255.
int luma_of(int r, int g, int b) { return (30 * r + 59 * g + 11 * b + 50) / 100; }

// Triangular falloff around the target on the hue circle. Hue 10 against target 350 differs by
// 340, which wraps to 20; with a half width of 22.5 the weight is 1 - 20 / 22.5, about 0.11.
float hue_weight(float hue, float target, float half_width) {
  float delta = std::fabs(hue - target);
  if (delta > 180) delta = 360 - delta;
  return delta < half_width ? 1 - delta / half_width : 0;
}

}  // namespace

// Works backwards from output to source: undo scale and aspect, rotate, divide by the perspective
// term, then apply the distortion. With the default model a point maps to itself.
void lens_source_point(const LensModel& m, int width, int height, float x, float y, float* sx, float* sy) {
  const float W = static_cast<float>(std::max(width, 1)), H = static_cast<float>(std::max(height, 1));
  // Normalises by half the diagonal, so a corner lies at radius 1 and the coefficients act alike
  // at any plane size.
  const float n = 2 / std::sqrt(W * W + H * H);
  const float s = std::sin(m.angle), c = std::cos(m.angle);
  const float scale = m.scale > 0 ? m.scale : 1, aspect = m.aspect > 0 ? m.aspect : 1;
  // Dividing by the scale makes a larger scale enlarge the picture: at 2, an output point reads
  // from half its distance to the centre.
  const float u = (x - W / 2) * n / (scale * aspect), v = (y - H / 2) * n / scale;
  float a = u * c + v * s, b = -u * s + v * c;
  const float q = m.perspective_v * b + m.perspective_h * a + 1;
  // At or beyond the horizon of the perspective the division would blow up or mirror the image.
  // Such points get a position far outside the plane, which leaves them to the remap's edge rule.
  if (q <= 1e-4f) {
    *sx = -1000000;
    *sy = -1000000;
    return;
  }
  a /= q;
  b /= q;
  const float r2 = a * a + b * b;
  // Nested form of 1 + k1 r² + k2 r⁴ + k3 r⁶. With k1 = 0.1 alone, a corner (r² = 1) reads from
  // 1.1 times its radius.
  const float radial = 1 + r2 * (m.k1 + r2 * (m.k2 + r2 * m.k3));
  // Colour planes differ in magnification, which realigns fringes; a plane marked no_channel
  // ignores it.
  const float D = m.no_channel ? 1 : m.ca_scale;
  const float xd = (a * radial + 2 * m.p1 * a * b + m.p2 * (r2 + 2 * a * a)) * D;
  const float yd = (b * radial + m.p1 * (r2 + 2 * b * b) + 2 * m.p2 * a * b) * D;
  *sx = xd / n + W / 2;
  *sy = yd / n + H / 2;
}

float lens_vignette_gain(const LensModel& m, int width, int height, float x, float y) {
  if (m.no_channel || m.vignette_amount == 0) return 1;
  const float W = static_cast<float>(std::max(width, 1)), H = static_cast<float>(std::max(height, 1));
  const float n = 2 / std::sqrt(W * W + H * H);
  const float dx = (x - W / 2) * n, dy = (y - H / 2) * n;
  const float rho = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
  if (rho <= 0) return 1;
  return 1 + m.vignette_amount * std::pow(rho, m.vignette_power > 0 ? m.vignette_power : 1.0f);
}

// The vignette is applied to bytes the remap has already rounded, and pixels filled by the edge
// rule are scaled too.
bool lens_correct_u8(const View8& s, const View8& d, const IRect& rect, const LensModel& m, std::string* error) {
  if (!check_views(s, d, rect, error)) return false;
  if (!(m.scale > 0) || !(m.aspect > 0)) return refuse(error, "lens correction: the scale and the aspect must be positive");
  RemapOptions options;
  options.sampling = m.sampling;
  // Mode 2 fills with the background, or with 0 on a no_channel plane. Mode 0 fills just the
  // no_channel plane with 0; colour planes then extend their edges, as they do for the remaining
  // values.
  if (m.edge == 2) {
    options.edge = static_cast<std::int32_t>(RemapEdge::constant);
    options.fill.fill(m.no_channel ? 0 : m.background);
  } else if (m.edge == 0 && m.no_channel) {
    options.edge = static_cast<std::int32_t>(RemapEdge::constant);
    options.fill.fill(0);
  } else {
    options.edge = static_cast<std::int32_t>(RemapEdge::clamp);
  }
  const int width = s.cols, height = s.rows;
  RemapField field;
  // The field must return an offset, not a position, hence the subtraction below. It holds the
  // model by reference, so the model has to outlive the remap call.
  field.fn = [&m, width, height](float x, float y, float* dx, float* dy) {
    float sx = 0, sy = 0;
    lens_source_point(m, width, height, x, y, &sx, &sy);
    *dx = sx - x;
    *dy = sy - y;
  };
  if (!remap_plane_u8(s, d, rect, field, options, error)) return false;
  if (m.no_channel || m.vignette_amount == 0) return true;
  // Bands count from the rect's corner, like the rows of d; adding rect.top and rect.left gives
  // back plane coordinates for the gain.
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      std::uint8_t* out = d.row(i);
      const float y = static_cast<float>(rect.top + i) + 0.5f;
      for (std::int32_t j = 0; j < rect.width(); ++j)
        out[j] = saturated_byte(lens_vignette_gain(m, width, height, static_cast<float>(rect.left + j) + 0.5f, y) * out[j]);
    }
  });
  return true;
}

// Each pixel is first copied and then, if it passes the contrast, saturation and hue tests,
// blended towards its own luma. The amounts are limited to 0..100, and when both are below 1 the
// rect is copied without building any plane.
bool defringe_rgb(const View8* src, const View8* dst, int count, const IRect& rect, const DefringeOptions& o,
                  std::string* error) {
  if (src == nullptr || dst == nullptr || count != 3)
    return refuse(error, "defringe: three colour planes (R, G, B) are required");
  for (int k = 0; k < 3; ++k)
    if (!check_views(src[k], dst[k], rect, error)) return false;
  if (src[1].cols != src[0].cols || src[2].cols != src[0].cols || src[1].rows != src[0].rows ||
      src[2].rows != src[0].rows)
    return refuse(error, "defringe: the three planes have different geometries");
  const int purple = std::clamp(o.purple_amount, 0, 100), green = std::clamp(o.green_amount, 0, 100);
  if (purple < 1 && green < 1) {
    for (int k = 0; k < 3; ++k)
      copy_rows(View8{src[k].row(rect.top) + rect.left, rect.width(), rect.height(), src[k].stride}, dst[k],
                rect.height(), rect.width());
    return true;
  }
  Plane8 luma = Plane8::allocate(src[0].rows, src[0].cols);
  if (!luma.has_data()) return refuse(error, "defringe: could not allocate the luminance plane");
  const View8 luma_view = to_view(luma);
  // Covers the whole source rather than the rect, because the rank filters below look at
  // neighbours beyond the rect's border.
  parallel_bands({0, 0, src[0].rows, src[0].cols}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t *r = src[0].row(y), *g = src[1].row(y), *b = src[2].row(y);
      std::uint8_t* out = luma_view.row(y);
      for (std::int32_t x = 0; x < src[0].cols; ++x) out[x] = static_cast<std::uint8_t>(luma_of(r[x], g[x], b[x]));
    }
  });
  Plane8 high = Plane8::allocate(rect.height(), rect.width()), low = Plane8::allocate(rect.height(), rect.width());
  if (!high.has_data() || !low.has_data()) return refuse(error, "defringe: could not allocate the edge planes");
  const int radius = std::clamp(o.radius, 1, 64);
  if (!rank_filter_u8(luma_view, to_view(high), rect, radius, RankShape::square, RankStat::maximum, error)) return false;
  if (!rank_filter_u8(luma_view, to_view(low), rect, radius, RankShape::square, RankStat::minimum, error)) return false;
  // hue_width is the full width, so the default 45 reaches 22.5 degrees to each side. A width that
  // is not positive counts as 1, which keeps hue_weight from dividing by zero.
  const float half = (o.hue_width > 0 ? o.hue_width : 1) / 2;
  const View8 hv = to_view(high), lv = to_view(low);
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::int32_t y = rect.top + i;
      const std::uint8_t* in[3] = {src[0].row(y) + rect.left, src[1].row(y) + rect.left, src[2].row(y) + rect.left};
      std::uint8_t* out[3] = {dst[0].row(i), dst[1].row(i), dst[2].row(i)};
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const int R = in[0][j], G = in[1][j], B = in[2][j];
        // Writing the original first lets each continue below leave the pixel unchanged.
        out[0][j] = static_cast<std::uint8_t>(R);
        out[1][j] = static_cast<std::uint8_t>(G);
        out[2][j] = static_cast<std::uint8_t>(B);
        // The local luma range marks an edge nearby; flat areas with a range up to 24 keep their
        // colour even if it is purple or green.
        const int contrast = hv.row(i)[j] - lv.row(i)[j];
        if (contrast <= 24) continue;
        const int M = std::max({R, G, B}), m = std::min({R, G, B});
        // Near-grey pixels have no reliable hue, and passing this test means K below is not zero.
        if (M - m <= 5) continue;
        const float K = static_cast<float>(M - m);
        float hue;
        // Standard hue sextants in units of 60 degrees. For (200, 50, 200) the first branch gives
        // (50 - 200) / 150 = -1, so -60, which wraps to 300.
        if (R >= std::max(G, B)) hue = (G - B) / K;
        else if (G == M) hue = (B - R) / K + 2;
        else hue = (R - G) / K + 4;
        hue *= 60;
        if (hue < 0) hue += 360;
        if (hue >= 360) hue -= 360;
        // The stronger match wins instead of adding up, so overlapping hue ranges cannot push the
        // strength above 1.
        const float strength = std::max(purple / 100.0f * hue_weight(hue, o.purple_hue, half),
                                        green / 100.0f * hue_weight(hue, o.green_hue, half));
        if (!(strength > 0)) continue;
        // The effect fades in from a contrast of 24 to its full strength at 72, avoiding a hard
        // border.
        const float J = std::min((contrast - 24) / 48.0f, 1.0f) * strength;
        if (!(J > 0)) continue;
        const float Y = static_cast<float>(luma_of(R, G, B));
        const int channels[3] = {R, G, B};
        // Shrinks the distance of each channel to the luma. With the defaults, (200, 50, 200) at
        // contrast 72 has J about 0.167 and luma 112, so red falls to 185 and green rises to 60.
        for (int k = 0; k < 3; ++k) out[k][j] = saturated_byte(Y + (channels[k] - Y) * (1 - J));
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast
