/*
 * Paints an angular gradient into a new Cairo surface. The stops are first turned into a table of
 * 1024 premultiplied colours; then each pixel centre is mapped into gradient space, its angle
 * becomes t, the spread rule folds t into 0..1, and t picks the nearest table entry. Bands of rows
 * are filled in parallel, sharing the table read-only and writing separate rows.
 */
#include "vector-engine/render/sweep_gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/worker_pool.h"

namespace svgscene::renderer {

namespace {

constexpr int kRampSize = 1024;
constexpr double kPi = 3.14159265358979323846;

// Colour is multiplied by alpha before rounding: half-transparent red (a 0.5, r 1) gives
// 0x80800000.
std::uint32_t premultiplied(double a, double r, double g, double b) {
  auto q = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return (q(a) << 24) | (q(r * a) << 16) | (q(g * a) << 8) | q(b * a);
}

// The stops sampled at kRampSize evenly spaced positions, interpolated
// unpremultiplied and stored premultiplied.
std::vector<std::uint32_t> build_ramp(const std::vector<GradientStop>& stops) {
  std::vector<std::uint32_t> ramp(kRampSize);
  auto channel = [](std::uint32_t c, int shift) { return ((c >> shift) & 255) / 255.0; };
  for (int i = 0; i < kRampSize; ++i) {
    const double t = static_cast<double>(i) / (kRampSize - 1);
    // k becomes the first stop at or past t, which relies on stops in rising order of offset;
    // outside them the nearest end colour holds. Two stops at 0.5 make a hard edge, since a t just
    // above 0.5 passes both.
    std::size_t k = 0;
    while (k < stops.size() && stops[k].offset < t) ++k;
    std::uint32_t c;
    double f = 0;
    std::uint32_t c0, c1;
    if (k == 0) {
      c0 = c1 = stops.front().color;
    } else if (k == stops.size()) {
      c0 = c1 = stops.back().color;
    } else {
      c0 = stops[k - 1].color;
      c1 = stops[k].color;
      const double span = stops[k].offset - stops[k - 1].offset;
      f = span > 0 ? (t - stops[k - 1].offset) / span : 1;
    }
    const double a = channel(c0, 24) + (channel(c1, 24) - channel(c0, 24)) * f;
    const double r = channel(c0, 16) + (channel(c1, 16) - channel(c0, 16)) * f;
    const double g = channel(c0, 8) + (channel(c1, 8) - channel(c0, 8)) * f;
    const double b = channel(c0, 0) + (channel(c1, 0) - channel(c0, 0)) * f;
    c = premultiplied(a, r, g, b);
    ramp[static_cast<std::size_t>(i)] = c;
  }
  return ramp;
}

// Results lie in 0..1, which keeps the table index in range. For t = 1.25, repeat gives 0.25,
// reflect 0.75 and pad 1.
double spread_t(double t, Spread spread) {
  switch (spread) {
    case Spread::repeat: return t - std::floor(t);
    case Spread::reflect: {
      const double m = t - 2 * std::floor(t / 2);
      return m > 1 ? 2 - m : m;
    }
    case Spread::pad: break;
  }
  return std::clamp(t, 0.0, 1.0);
}

}  // namespace

ImageRef render_sweep_gradient(const SweepGradient& gradient, const Mat3& pixel_to_gradient, int x0, int y0,
                               int width, int height) {
  if (width <= 0 || height <= 0 || gradient.stops.empty()) return {};
  // Widened first, since the product of two ints could overflow before the comparison.
  if (static_cast<std::int64_t>(width) * height > kMaxImagePixels) return {};
  ImageRef surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (!surface) return {};
  // Cairo needs a flush before its pixels are touched directly and a dirty mark afterwards.
  cairo_surface_flush(surface.get());
  const std::vector<std::uint32_t> ramp = build_ramp(gradient.stops);
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const double span = gradient.end_deg - gradient.start_deg;
  // Equal angles give 0 here, so t is 0 everywhere and the surface takes the first table entry.
  const double inv_span = span != 0 ? 1.0 / span : 0;
  const Mat3 m = pixel_to_gradient;
  platform::parallel_for(0, height, [&](int band_begin, int band_end) {
    for (int y = band_begin; y < band_end; ++y) {
      std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      const double py = y0 + y + 0.5;
      for (int x = 0; x < width; ++x) {
        const double px = x0 + x + 0.5;
        const double gx = m.a * px + m.c * py + m.e - gradient.cx;
        const double gy = m.b * px + m.d * py + m.f - gradient.cy;
        double angle = std::atan2(gy, gx) * (180.0 / kPi);
        if (angle < 0) angle += 360;
        const double t = spread_t((angle - gradient.start_deg) * inv_span, gradient.spread);
        // With a sweep from 0 to 360, angle 90 has t 0.25, and 0.25 * 1023 = 255.75 picks entry
        // 256.
        row[x] = ramp[static_cast<std::size_t>(std::lround(t * (kRampSize - 1)))];
      }
    }
  }, 16);
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

}  // namespace svgscene::renderer
