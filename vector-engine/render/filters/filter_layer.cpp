#include "vector-engine/render/filters/filter_layer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/filters/filter_evaluation.h"
#include "vector-engine/render/filters/filter_program.h"

namespace svgscene::renderer {
namespace {

// The picture caps of the renderer: a work area larger than this would ask
// for gigabytes per intermediate image.
constexpr double kMaxSide = 32767;
constexpr double kMaxPixels = 67108864.0;  // 2^26

struct PendingFilter {
  cairo_t* parent = nullptr;
  cairo::Surface surface;
  cairo::Context canvas;
  filters::FilterProgram program;
  filters::FilterPlacement placement;
  bool visible = false;
};

// Filters nest (a filtered group holding filtered shapes) and every band of
// a frame draws on its own thread, so each thread keeps its own stack.
thread_local std::vector<PendingFilter> pending_filters;

}  // namespace

bool begin_filter_layer(Ctx& ctx, const Node& filter, const Rect& object_box) {
  bool unsupported = false;
  std::optional<filters::FilterProgram> program =
      filters::buildFilter(filter, object_box, &unsupported, ctx.viewport_width, ctx.viewport_height);
  if (unsupported) ctx.note("filter-primitive");
  if (!program) return false;

  cairo_t* parent = ctx.canvas;
  const Mat3 ctm = current_matrix(parent);
  const filters::FilterRect& region = program->region;
  Rect work = device_box(parent, {region.left, region.top, region.right, region.bottom});
  const Rect frame = device_clip_box(parent);
  bool visible = !work.empty() && !frame.empty() && !program->region.empty() && std::isfinite(work.x0) &&
                 std::isfinite(work.y0) && std::isfinite(work.x1) && std::isfinite(work.y1);
  if (visible) {
    const double reach = std::min(filters::filter_reach(*program, ctm), 1e7);
    work.x0 = std::max(work.x0, frame.x0 - reach);
    work.y0 = std::max(work.y0, frame.y0 - reach);
    work.x1 = std::min(work.x1, frame.x1 + reach);
    work.y1 = std::min(work.y1, frame.y1 + reach);
    visible = work.x1 > work.x0 && work.y1 > work.y0;
  }
  const double width = visible ? work.x1 - work.x0 : 1, height = visible ? work.y1 - work.y0 : 1;
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    ctx.note("filter-limit");
    return false;
  }

  PendingFilter entry;
  entry.parent = parent;
  entry.visible = visible;
  entry.surface.reset(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
  entry.canvas.reset(cairo_create(entry.surface.get()));
  if (cairo_status(entry.canvas.get()) != CAIRO_STATUS_SUCCESS) {
    ctx.note("filter-limit");
    return false;
  }
  const double x0 = visible ? work.x0 : 0, y0 = visible ? work.y0 : 0;
  entry.placement.user_to_pixel = Mat3::translate(-x0, -y0) * ctm;
  entry.placement.origin_x = x0;
  entry.placement.origin_y = y0;
  const Mat3& m = entry.placement.user_to_pixel;
  cairo_matrix_t matrix{m.a, m.b, m.c, m.d, m.e, m.f};
  cairo_set_matrix(entry.canvas.get(), &matrix);
  cairo_set_antialias(entry.canvas.get(), cairo_get_antialias(parent));
  entry.program = std::move(*program);
  pending_filters.push_back(std::move(entry));
  ctx.canvas = pending_filters.back().canvas.get();
  ++ctx.result->filters;
  return true;
}

void end_filter_layer(Ctx& ctx) {
  if (pending_filters.empty()) return;
  PendingFilter entry = std::move(pending_filters.back());
  pending_filters.pop_back();
  ctx.canvas = entry.parent;
  entry.canvas.reset();
  cairo_surface_t* surface = entry.surface.get();
  cairo_surface_flush(surface);
  if (entry.visible) {
    const filters::Argb32View view{cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                   cairo_image_surface_get_height(surface),
                                   cairo_image_surface_get_stride(surface)};
    // A program that cannot run leaves the pixels as drawn: the element
    // shows unfiltered.
    if (!filters::run_filter(entry.program, view, entry.placement)) ctx.note("filter-limit");
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = entry.parent;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, entry.placement.origin_x, entry.placement.origin_y);
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

}  // namespace svgscene::renderer
