// The free transform of a layer's raster mask, whole or a lifted part, as
// the mask values it leaves over a rectangle.

#include <algorithm>

#include "raster-engine/compositor/compositor_records.h"

namespace photodoc {

namespace {

using svgscene::cairo::Surface;

// Rows are copied one at a time because cairo may pad its stride beyond the width. Cairo requires
// the flush before its pixels are written directly and the dirty mark afterwards.
Surface a8_copy(const Plane8& plane) {
  if (!plane.has_data()) return nullptr;
  Surface s = svgscene::cairo::image_surface(CAIRO_FORMAT_A8, plane.cols, plane.rows);
  if (!s) return nullptr;
  cairo_surface_flush(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (std::int32_t y = 0; y < plane.rows; ++y) {
    std::copy_n(plane.row(y), plane.cols, cairo_image_surface_get_data(s.get()) + static_cast<std::size_t>(y) * stride);
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

}  // namespace

// Draws in the mask's own coordinates and returns area.width()·area.height() bytes without row
// padding. When it returns false, `values` is untouched.
bool free_transformed_mask(const LayerMask& mask, const MaskTransformPreview& p, const IRect& area,
                           std::vector<std::uint8_t>* values) {
  const Surface out = svgscene::cairo::image_surface(CAIRO_FORMAT_A8, area.width(), area.height());
  const Surface mask_image = a8_copy(mask.plane);
  if (!out || !mask_image) return false;
  {
    const svgscene::cairo::Context context(cairo_create(out.get()));
    cairo_t* cr = context.get();
    // Puts the corner of `area` at pixel (0, 0), so the bounds below can be used unshifted.
    cairo_translate(cr, -area.left, -area.top);
    // SOURCE replaces the destination, so mask values overwrite the default instead of adding to
    // it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, mask.default_value / 255.0);
    cairo_paint(cr);
    const IRect& b = mask.bounds;
    if (p.lifted()) {
      const Surface coverage = a8_copy(*p.lift_coverage);
      const Surface content = a8_copy(*p.lift_content);
      if (coverage && content) {
        const IRect& l = p.lift_rect;
        cairo_set_source_surface(cr, mask_image.get(), b.left, b.top);
        cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_mask_surface(cr, coverage.get(), l.left, l.top);
        // The fill is added in proportion to coverage at the part's old place; zero would add
        // nothing.
        if (p.lift_fill != 0) {
          cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
          cairo_set_source_rgba(cr, 0, 0, 0, p.lift_fill / 255.0);
          cairo_mask_surface(cr, coverage.get(), l.left, l.top);
        }
        // From here on drawing goes through the matrix, so whatever must stay in place has to be
        // drawn before this.
        cairo_transform(cr, &p.matrix);
        // Makes room for the moved part: where coverage is full the old value goes, at half
        // coverage half of it stays, and the content is then added on top.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_mask_surface(cr, coverage.get(), l.left, l.top);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        cairo_set_source_surface(cr, content.get(), l.left, l.top);
        cairo_paint(cr);
      }
    } else {
      cairo_transform(cr, &p.matrix);
      cairo_set_source_surface(cr, mask_image.get(), b.left, b.top);
      // The path limits SOURCE to the mask's transformed bounds. A plain paint would also
      // overwrite the default value outside them with transparency.
      cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
      cairo_fill(cr);
    }
  }
  cairo_surface_flush(out.get());
  values->assign(static_cast<std::size_t>(area.width()) * area.height(), 0);
  const int stride = cairo_image_surface_get_stride(out.get());
  for (std::int32_t y = 0; y < area.height(); ++y) {
    std::copy_n(cairo_image_surface_get_data(out.get()) + static_cast<std::size_t>(y) * stride, area.width(),
                values->data() + static_cast<std::size_t>(y) * area.width());
  }
  return true;
}

}  // namespace photodoc
