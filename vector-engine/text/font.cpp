/*
 * Bridges one typeface at one size to HarfBuzz, which gives the metrics, and to Cairo, which
 * draws. shape_scale is the link between the two: metrics multiplies each HarfBuzz value by it to
 * get pixels. A font without a typeface is valid throughout and answers with zeros or false.
 */
#include "vector-engine/text/font.h"

#include <hb-ot.h>

#include <cstdlib>

namespace svgscene {

double Font::shape_scale() const {
  if (!typeface_) return 0;
  return size_ / (static_cast<double>(typeface_->units_per_em()) * kShapeUnitsPerFontUnit);
}

// HarfBuzz measures y upwards and FontMetrics downwards, hence the changed signs. `value` is
// reused by each query, so a thickness is stored before the offset is asked for.
FontMetrics Font::metrics() const {
  FontMetrics m;
  if (!typeface_) return m;
  hb_font_t* font = typeface_->hb_font();
  const double s = shape_scale();
  hb_font_extents_t extents{};
  if (hb_font_get_h_extents(font, &extents)) {
    m.ascent = -extents.ascender * s;
    m.descent = -extents.descender * s;
  }
  hb_position_t value = 0;
  // The offset is read only beside a positive thickness, so a valid position implies a valid
  // thickness.
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &value) && value > 0) {
    m.underline_thickness = value * s;
    m.underline_thickness_valid = true;
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &value)) {
      m.underline_position = -value * s;
      m.underline_position_valid = true;
    }
  }
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, &value) && value > 0) {
    m.strikeout_thickness = value * s;
    m.strikeout_thickness_valid = true;
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &value)) {
      // The font gives the top of the stroke; adding the thickness moves down to its bottom. With
      // the top 6 pixels above the baseline and a thickness of 1, that is -6 + 1 = -5.
      m.strikeout_position = -value * s + m.strikeout_thickness;
      m.strikeout_position_valid = true;
    }
  }
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_SUPERSCRIPT_EM_Y_OFFSET, &value) && value > 0) {
    m.superscript_offset = value * s;
    m.superscript_offset_valid = true;
  }
  // Fonts write the subscript offset either way up; it is always below.
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_SUBSCRIPT_EM_Y_OFFSET, &value) && value != 0) {
    m.subscript_offset = std::abs(value) * s;
    m.subscript_offset_valid = true;
  }
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_X_HEIGHT, &value) && value > 0) m.x_height = value * s;
  if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &value) && value > 0) m.cap_height = value * s;
  return m;
}

bool Font::append_glyph_path(std::uint16_t glyph, Point origin, PathData* out) const {
  return typeface_ && typeface_->append_glyph_path(glyph, size_, origin, out);
}

bool Font::select_into(cairo_t* cr) const {
  if (!typeface_) return false;
  cairo_font_face_t* face = typeface_->cairo_face();
  // Both failures return before the context is changed, so it keeps its earlier font.
  if (face == nullptr) return false;
  cairo_set_font_face(cr, face);
  cairo_matrix_t matrix;
  // Font space has y down: a point above the baseline moves right.
  const double lean = typeface_->synthetic_oblique() ? -kSyntheticLean * size_ : 0;
  cairo_matrix_init(&matrix, size_, 0, lean, size_, 0, 0);
  cairo_set_font_matrix(cr, &matrix);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, edging_ == Edging::alias ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  // With metrics hinting Cairo would round advances to whole device units.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  // The face carries its coordinates already (Typeface::cairo_face); variations
  // in the options would only be copied, and Cairo 1.16 loses every copy.
  cairo_set_font_options(cr, options);
  // The context took its own copy, so this one must be freed here.
  cairo_font_options_destroy(options);
  return true;
}

double Font::bold_strike_offset() const {
  return typeface_ && typeface_->synthetic_bold() ? size_ * kSyntheticBoldOffset : 0;
}

}  // namespace svgscene
