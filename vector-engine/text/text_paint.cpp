/*
 * Turns a paint into Cairo state without drawing or saving anything, so the settings stay on the
 * context until the caller changes or restores them.
 */
#include "vector-engine/text/text_paint.h"

namespace svgscene {

void apply_text_paint(cairo_t* cr, const TextPaint& paint) {
  if (paint.shader) {
    cairo_set_source(cr, paint.shader.get());
  } else {
    const std::uint32_t c = paint.color;
    // The colour 0x80FF0000 gives red 1, green and blue 0, and alpha 128 / 255.
    cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                          (c >> 24) / 255.0);
  }
  cairo_set_antialias(cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (!paint.stroke) return;
  cairo_set_line_width(cr, paint.stroke_width);
  cairo_set_line_cap(cr, paint.cap);
  cairo_set_line_join(cr, paint.join);
  cairo_set_miter_limit(cr, paint.miter_limit);
  cairo_set_dash(cr, paint.dashes.empty() ? nullptr : paint.dashes.data(), static_cast<int>(paint.dashes.size()),
                 paint.dash_offset);
}

}  // namespace svgscene
