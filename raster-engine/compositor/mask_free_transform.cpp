// The free transform of a layer's raster mask, whole or a lifted part, as
// the mask values it leaves over a rectangle.

#include <algorithm>

#include "raster-engine/compositor/compositor_records.h"

namespace photodoc {

namespace {

cairo_surface_t* a8_surface(std::int32_t width, std::int32_t height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_destroy(s);
  return nullptr;
}

cairo_surface_t* a8_copy(const Plane8& plane) {
  if (!plane.has_data()) return nullptr;
  cairo_surface_t* s = a8_surface(plane.cols, plane.rows);
  if (!s) return nullptr;
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (std::int32_t y = 0; y < plane.rows; ++y) {
    std::copy_n(plane.row(y), plane.cols, cairo_image_surface_get_data(s) + static_cast<std::size_t>(y) * stride);
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

bool free_transformed_mask(const LayerMask& mask, const PreviewSlots& p, const IRect& area,
                         std::vector<std::uint8_t>* values) {
  cairo_surface_t* out = a8_surface(area.width(), area.height());
  cairo_surface_t* mask_image = a8_copy(mask.plane);
  if (!out || !mask_image) {
    if (out) cairo_surface_destroy(out);
    if (mask_image) cairo_surface_destroy(mask_image);
    return false;
  }
  cairo_t* cr = cairo_create(out);
  cairo_translate(cr, -area.left, -area.top);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, mask.default_value / 255.0);
  cairo_paint(cr);
  const IRect& b = mask.bounds;
  if (p.mask_transform_lifted && p.lift_coverage && p.lift_content) {
    cairo_surface_t* coverage = a8_copy(*p.lift_coverage);
    cairo_surface_t* content = a8_copy(*p.lift_content);
    if (coverage && content) {
      const IRect& l = p.lift_rect;
      cairo_set_source_surface(cr, mask_image, b.left, b.top);
      cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      cairo_mask_surface(cr, coverage, l.left, l.top);
      if (p.lift_fill != 0) {
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        cairo_set_source_rgba(cr, 0, 0, 0, p.lift_fill / 255.0);
        cairo_mask_surface(cr, coverage, l.left, l.top);
      }
      cairo_transform(cr, &p.mask_transform_matrix);
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      cairo_mask_surface(cr, coverage, l.left, l.top);
      cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
      cairo_set_source_surface(cr, content, l.left, l.top);
      cairo_paint(cr);
    }
    if (coverage) cairo_surface_destroy(coverage);
    if (content) cairo_surface_destroy(content);
  } else {
    cairo_transform(cr, &p.mask_transform_matrix);
    cairo_set_source_surface(cr, mask_image, b.left, b.top);
    cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(out);
  values->assign(static_cast<std::size_t>(area.width()) * area.height(), 0);
  const int stride = cairo_image_surface_get_stride(out);
  for (std::int32_t y = 0; y < area.height(); ++y) {
    std::copy_n(cairo_image_surface_get_data(out) + static_cast<std::size_t>(y) * stride, area.width(),
                values->data() + static_cast<std::size_t>(y) * area.width());
  }
  cairo_surface_destroy(out);
  cairo_surface_destroy(mask_image);
  return true;
}

}  // namespace photodoc
