/*
 * Paints a strip in three layers: the box content (ramp or histogram bars), a border with the lane
 * below, then the handles over both. The box is narrowed by half a handle on each side, so handles
 * at levels 0 and 255 still fit the width. WexoLevelsSkiaStrip repeats this level-to-x mapping for
 * its hit testing, so a change to the inset here must be made there too.
 */
#include "Brenlow/views/WexoLevelsSkiaRenderer.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// The level is clamped, but the alpha is cut to its low eight bits: grey(255, 138) gives
// 0x8AFFFFFF.
Argb grey(int level, unsigned alpha) {
  const auto g = static_cast<Argb>(std::clamp(level, 0, 255));
  return (Argb(alpha & 0xFFu) << 24) | (g << 16) | (g << 8) | g;
}

}  // namespace

std::unique_ptr<PanelSurface> WexoLevelsSkiaRenderer::stripWithHistogram(
    const std::vector<std::uint32_t>& histogram, bool gradient, double width, double height, double boxHeight,
    const std::vector<std::int64_t>& handleValues, const std::vector<double>& handleWhite,
    const std::vector<double>& handleAlpha, double handleWidth, double handleHeight, double scale) {
  // Written as a negated test so that a NaN scale also falls back to 2.
  if (!(scale > 0)) scale = 2;
  const double W = std::max(width, 1.0), H = std::max(height, 1.0);
  auto surface = std::make_unique<PanelSurface>(W, H, scale);
  if (!surface->ok()) return nullptr;
  cairo_t* cr = surface->cr();
  const double bh = std::min(std::max(boxHeight, 1.0), H);
  const double hw = std::max(handleWidth, 4.0), half = hw / 2, hh = std::max(handleHeight, 4.0);
  const double inset = std::min(W / 2, half);
  const double tw = std::max(W - 2 * inset, 1.0);

  if (gradient) {
    // One column per device pixel; at least two, because the shade divides by n - 1. With tw 100
    // and scale 2 there are 200 columns, and column 100 gets level 128.
    const int n = std::max(static_cast<int>(std::lround(scale * tw)), 2);
    for (int k = 0; k < n; ++k) {
      const double x0 = inset + k / scale;
      const double x1 = std::min(inset + (k + 1) / scale, inset + tw);
      if (x1 <= x0) continue;
      fill_rect(cr, {x0, 0, x1 - x0, bh}, grey(static_cast<int>(std::lround(k * 255.0 / (n - 1))), 255));
    }
  } else {
    fill_rect(cr, {inset, 0, tw, bh}, 0xFF383838);
    if (histogram.size() > 1) {
      const std::size_t count = std::min<std::size_t>(histogram.size(), 256);
      // The tallest bin fills the box; the floor of 1 avoids dividing by zero when every bin is
      // empty.
      const double m = std::max<double>(1, *std::max_element(histogram.begin(), histogram.begin() + count));
      for (std::size_t j = 0; j < count; ++j) {
        const double share = histogram[j] / m;
        if (share <= 0) continue;
        const double x = inset + j / 255.0 * tw;
        stroke_line(cr, x, bh, x, bh * (1 - share), 1, grey(255, 138), false);
      }
    }
  }
  // The border, then the handle lane.
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, inset + 0.5, 0.5, tw - 1, bh - 1);
  set_source_argb(cr, grey(255, 36));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  fill_rect(cr, {inset, bh, tw, std::max(std::min(bh + 4 + hh, H) - bh, 0.0)}, 0xFF545454);

  const std::size_t handles = std::min({handleValues.size(), handleWhite.size(), handleAlpha.size()});
  for (std::size_t i = 0; i < handles; ++i) {
    const double level = static_cast<double>(std::clamp<std::int64_t>(handleValues[i], 0, 255));
    const double x = inset + level / 255 * tw;
    // The apex sits 4 points under the box, at the handle's level. The fill preserves the path so
    // that the outline can stroke the same triangle.
    cairo_new_path(cr);
    cairo_move_to(cr, x, bh + 4);
    cairo_line_to(cr, x + half, bh + 4 + hh);
    cairo_line_to(cr, x - half, bh + 4 + hh);
    cairo_close_path(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    const int g = static_cast<int>(std::lround(std::clamp(handleWhite[i], 0.0, 1.0) * 255));
    const auto a = static_cast<unsigned>(std::lround(std::clamp(handleAlpha[i], 0.0, 1.0) * 255));
    set_source_argb(cr, grey(g, a));
    cairo_fill_preserve(cr);
    set_source_argb(cr, grey(0, 235));
    cairo_set_line_width(cr, hw > 14 ? 1.5 : 1);
    cairo_stroke(cr);
  }
  return surface;
}

}  // namespace brenlow
