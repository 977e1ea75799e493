/*
 * Paints one curve picture onto a fresh cairo surface from back to front: tinted band, grid,
 * histograms, curve, control points, border. curveWithMode does the drawing and takes the backdrop
 * pixels from referenceBand, while polyline only lays a path that its caller colours and strokes.
 * Curve samples and points run from 0 to 1 with 1 at the top, and both histograms are divided by
 * one shared peak. Nothing is kept between calls, and the finished surface passes to the caller.
 */
#include "Brenlow/views/WexoHSLCurvesSkiaRenderer.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint8_t byte_of(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Leaves an unstroked path on cr. It needs at least two values and a max above 0, since a single
// value makes d zero and the first x 0/0. Ten values give d = 9, so the last one lands on W; from
// 256 values up d stays 255, matching a count capped at 256. A value equal to max rises to 90% of
// H.
void polyline(cairo_t* cr, const std::vector<std::uint32_t>& values, std::size_t count, double max, double W,
              double H) {
  const double d = values.size() < 256 ? static_cast<double>(values.size() - 1) : 255.0;
  for (std::size_t j = 0; j < count; ++j) {
    const double x = j / d * W, y = H - 0.9 * H * values[j] / max;
    if (j == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
}

}  // namespace

std::vector<std::uint8_t> WexoHSLCurvesSkiaRenderer::referenceBand(std::int64_t mode) {
  const bool hue = mode >= 0 && mode <= 2;
  std::vector<std::uint8_t> band(256 * 64 * 4);
  for (int r = 0; r < 64; ++r) {
    const double t = r / 63.0;
    // HSL to RGB with saturation 0.7, darkening downwards: L falls from 0.46 in the top row to
    // 0.13 in the bottom one. In the top row C is 0.92 * 0.7 = 0.644 and m is 0.138, so channels
    // lie between 0.138 and 0.782.
    const double L = 0.46 - 0.33 * t, C = (1 - std::fabs(2 * L - 1)) * 0.7, m = L - C / 2, k = 1 - 0.22 * t;
    for (int c = 0; c < 256; ++c) {
      double R, G, B;
      if (hue) {
        const double f = c / 255.0;
        // The last column has f = 1, which wraps to h = 0, so the band ends on the same red it
        // starts with.
        const double h = (f - std::floor(f)) * 6;
        const double X = C * (1 - std::fabs(std::fmod(h, 2.0) - 1));
        double rr = 0, gg = 0, bb = 0;
        if (h < 1) rr = C, gg = X;
        else if (h < 2) rr = X, gg = C;
        else if (h < 3) gg = C, bb = X;
        else if (h < 4) gg = X, bb = C;
        else if (h < 5) rr = X, bb = C;
        else rr = C, bb = X;
        R = m + rr, G = m + gg, B = m + bb;
      } else {
        R = G = B = k * (0.03 + 0.82 * c / 255.0);
      }
      std::uint8_t* px = band.data() + (static_cast<std::size_t>(r) * 256 + c) * 4;
      px[0] = byte_of(R);
      px[1] = byte_of(G);
      px[2] = byte_of(B);
      px[3] = 255;
    }
  }
  return band;
}

std::unique_ptr<PanelSurface> WexoHSLCurvesSkiaRenderer::curveWithMode(
    std::int64_t mode, const std::vector<std::uint32_t>& histogram, const std::vector<std::uint32_t>& histogramAfter,
    const std::vector<double>& curveSamples, const std::vector<double>& pointsX, const std::vector<double>& pointsY,
    std::int64_t selectedIndex, double width, double height, double scale) {
  // Written as a negation so that NaN falls back to 2 as well.
  if (!(scale > 0)) scale = 2;
  const double W = std::max(width, 1.0), H = std::max(height, 1.0);
  auto surface = std::make_unique<PanelSurface>(W, H, scale);
  if (!surface->ok()) return nullptr;
  cairo_t* cr = surface->cr();

  const std::vector<std::uint8_t> band = referenceBand(mode);
  svgscene::cairo::Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 64));
  if (cairo_surface_status(image.get()) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < 64; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < 256; ++x) {
        const std::uint8_t* p = band.data() + (static_cast<std::size_t>(y) * 256 + x) * 4;
        // ARGB32 is a native-endian word with premultiplied colour; alpha is full here, so the
        // channel bytes go in unchanged.
        row[x] = 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
      }
    }
    cairo_surface_mark_dirty(image.get());
    cairo_save(cr);
    cairo_scale(cr, W / 256, H / 64);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Without padding, bilinear sampling would blend the band's edges with the transparency
    // outside the image.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, 256, 64);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, 0.5);
    cairo_restore(cr);
  }

  for (int i = 1; i <= 31; ++i) stroke_line(cr, W * i / 32, 0, W * i / 32, H, 1, 0x2A000000, false);
  for (int k = 1; k <= 7; ++k) stroke_line(cr, 0, H * k / 8, W, H * k / 8, 1, 0x2A000000, false);
  for (int k = 1; k <= 7; ++k) stroke_line(cr, W * k / 8, 0, W * k / 8, H, 1, 0x3CFFFFFF, false);

  if (histogram.size() >= 2) {
    const std::size_t n = std::min<std::size_t>(histogram.size(), 256);
    const std::size_t a = std::min<std::size_t>(histogramAfter.size(), 256);
    // One peak over both histograms keeps their heights comparable; if it stays 0 the block below
    // is skipped, which avoids dividing by zero.
    double M = 0;
    for (std::size_t j = 0; j < n; ++j) M = std::max<double>(M, histogram[j]);
    for (std::size_t j = 0; j < a; ++j) M = std::max<double>(M, histogramAfter[j]);
    if (M > 0) {
      cairo_save(cr);
      cairo_move_to(cr, 0, H);
      const double d = histogram.size() < 256 ? static_cast<double>(histogram.size() - 1) : 255.0;
      for (std::size_t j = 0; j < n; ++j) cairo_line_to(cr, j / d * W, H - 0.9 * H * histogram[j] / M);
      cairo_line_to(cr, W, H);
      cairo_close_path(cr);
      set_source_argb(cr, 0x2AFFFFFF);
      cairo_fill_preserve(cr);
      set_source_argb(cr, histogramAfter.size() >= 2 ? 0x46FFFFFF : 0x78FFFFFF);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      if (histogramAfter.size() >= 2) {
        polyline(cr, histogramAfter, a, M, W, H);
        set_source_argb(cr, 0xE6FFFFFF);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
      }
      cairo_restore(cr);
    }
  }

  cairo_save(cr);
  // With fewer than two samples there is no curve to join up, and last could be 0, so a flat line
  // at half height stands in.
  if (curveSamples.size() < 2) {
    cairo_move_to(cr, 0, H / 2);
    cairo_line_to(cr, W, H / 2);
  } else {
    const double last = static_cast<double>(curveSamples.size() - 1);
    for (std::size_t i = 0; i < curveSamples.size(); ++i) {
      const double x = i / last * W, y = (1 - std::clamp(curveSamples[i], 0.0, 1.0)) * H;
      if (i == 0) cairo_move_to(cr, x, y);
      else cairo_line_to(cr, x, y);
    }
  }
  set_source_argb(cr, 0xF5FFFFFF);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_restore(cr);

  const std::size_t points = std::min(pointsX.size(), pointsY.size());
  for (std::size_t i = 0; i < points; ++i) {
    const double x = W * std::clamp(pointsX[i], 0.0, 1.0), y = (1 - std::clamp(pointsY[i], 0.0, 1.0)) * H;
    cairo_save(cr);
    // The stroke before this emptied the path, so the arc starts on its own instead of being
    // joined by a line to an earlier point.
    cairo_arc(cr, x, y, 4.2, 0, 2 * kPi);
    set_source_argb(cr, static_cast<std::int64_t>(i) == selectedIndex ? 0xFFFFFFFF : 0xFF28282B);
    cairo_fill_preserve(cr);
    set_source_argb(cr, 0xF0FFFFFF);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // The half-point inset keeps the one-point stroke wholly inside the surface.
  cairo_rectangle(cr, 0.5, 0.5, W - 1, H - 1);
  set_source_argb(cr, 0x32FFFFFF);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  return surface;
}

}  // namespace brenlow
