/*
 * Maps a value to a handle position and paints the slider picture around it, with the centre mark
 * and handleX using the same travel so that value 0 lands on the mark.
 */
#include "Brenlow/views/WexoSelectiveColorSkiaRenderer.h"

#include <algorithm>

namespace brenlow {

// The travel is the width less one handle, which keeps the handle inside at both ends. With width
// 200 and handle 12, -100 gives 6, 0 gives 100 and 100 gives 194.
double WexoSelectiveColorSkiaRenderer::handleX(std::int64_t value, double width, double handleWidth) {
  const double W = std::max(width, 1.0), hw = std::max(handleWidth, 4.0), u = std::max(W - hw, 1.0);
  return hw / 2 + (static_cast<double>(std::clamp<std::int64_t>(value, -100, 100)) + 100) / 200 * u;
}

std::unique_ptr<PanelSurface> WexoSelectiveColorSkiaRenderer::sliderWithValue(std::int64_t value, double width,
                                                                              double height, double trackHeight,
                                                                              double handleWidth,
                                                                              double handleHeight, double scale) {
  // Written as a negation so that NaN also falls back to 2.
  if (!(scale > 0)) scale = 2;
  const double W = std::max(width, 1.0), H = std::max(height, 1.0);
  auto surface = std::make_unique<PanelSurface>(W, H, scale);
  if (!surface->ok()) return nullptr;
  cairo_t* cr = surface->cr();
  const double th = std::min(H, std::max(trackHeight, 4.0));
  const double hw = std::max(handleWidth, 4.0), half = hw / 2, hh = std::max(handleHeight, 4.0);
  const double u = std::max(W - hw, 1.0);
  fill_rect(cr, {0, 0, W, th}, 0xFF383838);
  cairo_save(cr);
  // Set between save and restore, so the handle's slanted edges are still smoothed.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, 0.5, 0.5, W - 1, th - 1);
  set_source_argb(cr, 0x24FFFFFF);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  stroke_line(cr, half + u / 2, 1, half + u / 2, th - 1, 1, 0x6EFFFFFF, false);
  const double x = handleX(value, W, hw);
  cairo_save(cr);
  // The tip sits 3 points below the track; whatever passes the surface height is cut off.
  cairo_move_to(cr, x, th + 3);
  cairo_line_to(cr, x + half, th + 3 + hh);
  cairo_line_to(cr, x - half, th + 3 + hh);
  cairo_close_path(cr);
  set_source_argb(cr, 0xFFD6D6D6);
  cairo_fill_preserve(cr);
  set_source_argb(cr, 0xEB000000);
  cairo_set_line_width(cr, hw > 14 ? 1.5 : 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  return surface;
}

}  // namespace brenlow
