#include "vector-engine/render/filters/filter_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/filters/filter_evaluation.h"
#include "vector-engine/render/filters/filter_program.h"
#include "vector-engine/render/image_loading.h"

namespace svgscene::renderer {
namespace {

// The picture caps of the renderer: a work area larger than this would ask
// for gigabytes per intermediate image.
constexpr double kMaxSide = 32767;
constexpr double kMaxPixels = 67108864.0;  // 2^26
constexpr double kMaxImageBytes = 1073741824.0;  // 2^30

struct PendingFilter {
  cairo_t* parent = nullptr;
  cairo::Surface surface;
  cairo::Context canvas;
  filters::FilterProgram program;
  filters::FilterPlacement placement;
  bool visible = false;
  // Work-area pixels a device unit of the parent.
  double scale = 1;
  // A filter in error: what is drawn on the surface is dropped.
  bool discard = false;
};

// Filters nest (a filtered group holding filtered shapes) and every band of
// a frame draws on its own thread, so each thread keeps its own stack.
thread_local std::vector<PendingFilter> pending_filters;

// feImage elements whose pictures are being drawn: one that shows itself
// draws nothing the second time. Per thread, as the filter stack.
thread_local std::vector<const Node*> drawing_images;

// A picture file or data URI fitted into the subregion by
// "preserveAspectRatio".
void draw_image_reference(Ctx& ctx, cairo_t* cr, const Node& fe, const filters::FilterRect& box) {
  const ImageRef image = loadImage(fe.href(), *ctx.references);
  if (!image) {
    ctx.note("image-unresolved");
    return;
  }
  const int iw = cairo_image_surface_get_width(image.get()), ih = cairo_image_surface_get_height(image.get());
  const double w = static_cast<double>(box.right) - box.left, h = static_cast<double>(box.bottom) - box.top;
  if (iw < 1 || ih < 1 || !(w > 0) || !(h > 0)) return;
  const AspectRatio ar = parseAspectRatio(fe.attr("preserveAspectRatio"));
  double sx = 1, sy = 1;
  fit_scale(w, h, iw, ih, ar, &sx, &sy);
  cairo_save(cr);
  clip_rect(cr, {box.left, box.top, box.right, box.bottom}, false);
  cairo_translate(cr, box.left + (w - iw * sx) * ar.alignX, box.top + (h - ih * sy) * ar.alignY);
  cairo_scale(cr, sx, sy);
  const cairo::Surface pixels(cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(image.get()), CAIRO_FORMAT_ARGB32, iw, ih,
      cairo_image_surface_get_stride(image.get())));
  cairo_set_source_surface(cr, pixels.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, iw, ih);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The pictures of the program's feImage steps over the work area: an
// element of the document drawn in the filtered element's user space (as
// a use element would show it), or a picture; both cut to the subregion.
void draw_filter_images(Ctx& ctx, filters::FilterProgram& program, const filters::FilterPlacement& placement,
                        int width, int height) {
  for (filters::FilterStep& step : program.steps) {
    if (step.kind != filters::StepKind::image || step.image_node == nullptr) continue;
    const Node& fe = *step.image_node;
    if (std::find(drawing_images.begin(), drawing_images.end(), &fe) != drawing_images.end()) continue;
    const cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_surface_t* surface = owned.get();
    cairo::Context context(cairo_create(surface));
    cairo_t* cr = context.get();
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
      const Mat3& m = placement.user_to_pixel;
      const cairo_matrix_t matrix{m.a, m.b, m.c, m.d, m.e, m.f};
      cairo_set_matrix(cr, &matrix);
      cairo_set_antialias(cr, ctx.antialias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
      const std::string href = fe.href();
      drawing_images.push_back(&fe);
      if (!href.empty() && href[0] == '#') {
        if (const Node* target = ctx.lookup(href_id(fe))) {
          clip_rect(cr, {step.subregion.left, step.subregion.top, step.subregion.right, step.subregion.bottom},
                    false);
          Ctx sub = ctx;
          sub.canvas = cr;
          sub.culling = nullptr;
          WholeContent whole(sub);
          ComputedStyle parent_style;
          for (const Node* ancestor : ancestors_of(ctx, *target)) parent_style = resolve_style(parent_style, *ancestor);
          drawNode(sub, *target, parent_style, Mat3{}, 0);
        } else {
          ctx.note("image-unresolved");
        }
      } else if (!href.empty()) {
        draw_image_reference(ctx, cr, fe, step.subregion);
      }
      drawing_images.pop_back();
    }
    context.reset();
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      auto pixels = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(width) * height);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      for (int y = 0; y < height; ++y) {
        std::memcpy(pixels->data() + static_cast<std::size_t>(y) * width, data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(width) * 4);
      }
      step.image_pixels = std::move(pixels);
    }
  }
}

}  // namespace

bool begin_filter_layer(Ctx& ctx, const Node& filter, const Rect& object_box) {
  bool unsupported = false;
  filters::FilterPlace place;
  place.ancestors = ancestors_of(ctx, filter);
  std::optional<filters::FilterProgram> program =
      filters::buildFilter(filter, object_box, &unsupported, ctx.viewport_width, ctx.viewport_height, place);
  if (unsupported) ctx.note("filter-primitive");

  cairo_t* parent = ctx.canvas;
  if (program->in_error) {
    // The element is drawn where nothing shows it.
    PendingFilter entry;
    entry.parent = parent;
    entry.discard = true;
    entry.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    entry.canvas.reset(cairo_create(entry.surface.get()));
    cairo_new_path(entry.canvas.get());
    cairo_rectangle(entry.canvas.get(), 0, 0, 0, 0);
    cairo_clip(entry.canvas.get());
    pending_filters.push_back(std::move(entry));
    ctx.canvas = pending_filters.back().canvas.get();
    return true;
  }
  // On a vector target the work area has the export's resolution: `scale`
  // pixels a device unit, painted back at 1 / scale. The filter runs along
  // the canvas's axes: under a rotation or skew its region is the canvas box
  // around the turned region, as other renderers draw it.
  const Mat3 device = current_matrix(parent);
  const filters::FilterRect& region = program->region;
  const auto images = static_cast<double>(std::count_if(program->steps.begin(), program->steps.end(), [](const auto& s) {
    return s.kind == filters::StepKind::image;
  }));
  double scale = ctx.pixel_scale(parent);
  Mat3 space;
  Rect work;
  bool visible = false;
  double width = 1, height = 1;
  const auto measure = [&] {
    space = Mat3::scale(scale, scale) * device;
    work = mapRect({region.left, region.top, region.right, region.bottom}, space);
    if (!work.empty()) {
      work = {std::floor(work.x0), std::floor(work.y0), std::ceil(work.x1), std::ceil(work.y1)};
    }
    Rect frame = device_clip_box(parent);
    if (!frame.empty()) {
      frame = {std::floor(frame.x0 * scale), std::floor(frame.y0 * scale), std::ceil(frame.x1 * scale),
               std::ceil(frame.y1 * scale)};
    }
    visible = !work.empty() && !frame.empty() && !program->region.empty() && std::isfinite(work.x0) &&
              std::isfinite(work.y0) && std::isfinite(work.x1) && std::isfinite(work.y1);
    if (visible) {
      const double reach = std::min(filters::filter_reach(*program, space), 1e7);
      work.x0 = std::max(work.x0, frame.x0 - reach);
      work.y0 = std::max(work.y0, frame.y0 - reach);
      work.x1 = std::min(work.x1, frame.x1 + reach);
      work.y1 = std::min(work.y1, frame.y1 + reach);
      visible = work.x1 > work.x0 && work.y1 > work.y0;
    }
    width = visible ? work.x1 - work.x0 : 1;
    height = visible ? work.y1 - work.y0 : 1;
  };
  // feImage pictures are held over the whole work area until the run.
  const auto over_caps = [&] {
    return width > kMaxSide || height > kMaxSide || width * height > kMaxPixels ||
           images * width * height * 4 > kMaxImageBytes;
  };
  measure();
  if (scale > 1 && over_caps()) {
    // A finer work area than the caps allow is made as fine as they allow.
    const double cap = images > 0 ? std::min(kMaxPixels, kMaxImageBytes / (4 * images)) : kMaxPixels;
    const double shrink = std::min({kMaxSide / width, kMaxSide / height, std::sqrt(cap / (width * height))});
    scale = std::max(1.0, scale * shrink * 0.99);
    measure();
  }
  if (over_caps()) {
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
  entry.placement.user_to_pixel = Mat3::translate(-x0, -y0) * space;
  entry.placement.origin_x = x0;
  entry.placement.origin_y = y0;
  const Mat3& m = entry.placement.user_to_pixel;
  cairo_matrix_t matrix{m.a, m.b, m.c, m.d, m.e, m.f};
  cairo_set_matrix(entry.canvas.get(), &matrix);
  cairo_set_antialias(entry.canvas.get(), cairo_get_antialias(parent));
  entry.scale = scale;
  entry.program = std::move(*program);
  if (visible) {
    draw_filter_images(ctx, entry.program, entry.placement, static_cast<int>(width), static_cast<int>(height));
  }
  pending_filters.push_back(std::move(entry));
  ctx.canvas = pending_filters.back().canvas.get();
  ++ctx.result->filters;
  return true;
}

double filter_layer_reach(Ctx& ctx, const Node& filter, const Rect& object_box, const Mat3& device) {
  bool unsupported = false;
  const filters::FilterProgram program =
      filters::buildFilter(filter, object_box, &unsupported, ctx.viewport_width, ctx.viewport_height);
  if (program.in_error) return 0;
  return std::min(filters::filter_reach(program, device), 1e7);
}

void end_filter_layer(Ctx& ctx) {
  if (pending_filters.empty()) return;
  PendingFilter entry = std::move(pending_filters.back());
  pending_filters.pop_back();
  ctx.canvas = entry.parent;
  entry.canvas.reset();
  cairo_surface_t* surface = entry.surface.get();
  cairo_surface_flush(surface);
  if (entry.visible && !entry.discard) {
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
    if (entry.scale != 1) cairo_scale(cr, 1 / entry.scale, 1 / entry.scale);
    cairo_set_source_surface(cr, surface, entry.placement.origin_x, entry.placement.origin_y);
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

}  // namespace svgscene::renderer
