/*
 * Draws path data with cairo into an 8-bit alpha surface and copies the pixels into a Plane8. The
 * text entry points share one helper that parses first and then calls rasterize_path with fill or
 * stroke settings. Each failure returns before the output plane is assigned, and the surface and
 * context live only for the call.
 */
#include "raster-engine/selection/path_coverage.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/geometry/path_text.h"

namespace photodoc {

namespace {

bool coverage_of(std::string_view path_data, std::int32_t rows, std::int32_t cols, const PathPaint& paint,
                 Plane8* out) {
  svgscene::PathData path;
  if (!path_from_path_data(path_data, &path)) return false;
  return rasterize_path(path, rows, cols, paint, out);
}

}  // namespace

bool path_from_path_data(std::string_view path_data, svgscene::PathData* out) {
  *out = {};
  if (path_data.empty()) return false;
  svgscene::PathData parsed = svgscene::parse_path_data(path_data);
  // Text that parses but draws nothing counts as a failure too.
  if (!parsed.ok || parsed.segments.empty()) return false;
  *out = std::move(parsed);
  return true;
}

bool path_coverage(std::string_view path_data, std::int32_t rows, std::int32_t cols, bool anti_alias,
                   Plane8* out) {
  return coverage_of(path_data, rows, cols, {anti_alias, false, 1}, out);
}

bool stroke_path_coverage(std::string_view path_data, std::int32_t rows, std::int32_t cols, bool anti_alias,
                          Plane8* out, double width) {
  return coverage_of(path_data, rows, cols, {anti_alias, true, std::max(width, 1.0)}, out);
}

bool rasterize_path(const svgscene::PathData& path, std::int32_t rows, std::int32_t cols, const PathPaint& paint,
                    Plane8* out) {
  if (rows <= 0 || cols <= 0 || cols > kMaxCoverageColumns) return false;
  const svgscene::cairo::Surface surface = svgscene::cairo::image_surface(CAIRO_FORMAT_A8, cols, rows);
  if (!surface) return false;
  {
    // The inner scope destroys the context before the surface's pixels are read.
    const svgscene::cairo::Context context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    cairo_set_antialias(cr, paint.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    const svgscene::CairoPath cairo_path = svgscene::to_cairo_path(path, CAIRO_FILL_RULE_WINDING);
    const cairo_path_t view = cairo_path.view();
    cairo_append_path(cr, &view);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // An A8 surface keeps only alpha, so painting with alpha 1 stores the coverage itself.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (paint.stroke) {
      // Clamped here as well because callers can pass their own PathPaint directly.
      cairo_set_line_width(cr, std::max(paint.width, 1.0));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
  // Cairo requires a flush before the pixel memory is accessed directly.
  cairo_surface_flush(surface.get());
  Plane8 plane = Plane8::allocate(rows, cols, 0);
  const bool ok = plane.has_data();
  if (ok) {
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (std::int32_t y = 0; y < rows; ++y) {
      // Copied row by row because cairo pads each row to its stride: 5 columns take 8 bytes, of
      // which 5 belong to the plane.
      std::memcpy(plane.row(y), data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(cols));
    }
    *out = std::move(plane);
  }
  return ok;
}

}  // namespace photodoc
