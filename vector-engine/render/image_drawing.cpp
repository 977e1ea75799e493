// Image elements: the decoded picture placed by preserveAspectRatio, with
// the element's clip path, mask and opacity.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/box_mapping.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/image_loading.h"

namespace svgscene::renderer {

namespace {

ImageRef picture_of(Ctx& ctx, const Node& element) {
  const std::string href = element.href();
  if (ctx.texture_cache == nullptr || element.id == 0) return loadImage(href, *ctx.base_dir);
  std::unique_lock<std::mutex> lock;
  if (ctx.cache_lock != nullptr) lock = std::unique_lock<std::mutex>(*ctx.cache_lock);
  auto it = ctx.texture_cache->find(element.id);
  if (it != ctx.texture_cache->end() && it->second.href == href) return it->second.image;
  ImageRef image = loadImage(href, *ctx.base_dir);
  (*ctx.texture_cache)[element.id] = {href, image};
  return image;
}

void draw_outline(Ctx& ctx, const Rect& dest) {
  cairo_t* cr = ctx.canvas;
  const double w = dest.x1 - dest.x0;
  const double h = dest.y1 - dest.y0;
  cairo_new_path(cr);
  cairo_rectangle(cr, dest.x0, dest.y0, w, h);
  cairo_set_source_rgba(cr, 128 / 255.0, 128 / 255.0, 128 / 255.0, 128 / 255.0);
  cairo_fill_preserve(cr);
  cairo_move_to(cr, dest.x0, dest.y0);
  cairo_line_to(cr, dest.x1, dest.y1);
  cairo_move_to(cr, dest.x1, dest.y0);
  cairo_line_to(cr, dest.x0, dest.y1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, ctx.outline_width);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_stroke(cr);
}

}  // namespace

void drawImage(Ctx& ctx, const Node& element, const ComputedStyle& parent_style, const Mat3& world) {
  const ComputedStyle style = resolve_style(parent_style, element);
  const double x = element.num_attr("x", 0);
  const double y = element.num_attr("y", 0);
  const double w = element.num_attr("width", 0);
  const double h = element.num_attr("height", 0);
  if (!style.visible || !(w > 0) || !(h > 0)) return;
  const ImageRef image = picture_of(ctx, element);
  const int iw = image ? cairo_image_surface_get_width(image.get()) : 0;
  const int ih = image ? cairo_image_surface_get_height(image.get()) : 0;
  if (iw <= 0 || ih <= 0) {
    ctx.note("image-unresolved");
    return;
  }
  const AspectRatio ar = parseAspectRatio(element.attr("preserveAspectRatio"));
  double sx = 1, sy = 1;
  fit_scale(w, h, iw, ih, ar, &sx, &sy);
  const double dx = x + (w - iw * sx) * ar.alignX;
  const double dy = y + (h - ih * sy) * ar.alignY;
  const Rect dest{dx, dy, dx + iw * sx, dy + ih * sy};
  const Rect box{x, y, x + w, y + h};

  const bool filtered = !ctx.outline_mode && applyFilter(ctx, element, box);
  cairo_t* cr = ctx.canvas;  // the filter's surface when filtered
  const bool clipped = apply_element_clip(ctx, element, box);
  if (ctx.outline_mode) {
    draw_outline(ctx, dest);
    if (clipped) cairo_restore(cr);
    ++ctx.result->images;
    return;
  }
  const MaskState mask = beginMask(ctx, element, box);

  // Magnified pictures keep their pixels sharp; reduced ones are smoothed
  // only at the highest display quality.
  const Rect on_screen = mapRect(dest, world);
  const double unit = ctx.screen_unit > 0 ? ctx.screen_unit : 1;
  const double zoom_x = (on_screen.x1 - on_screen.x0) / iw / unit;
  const double zoom_y = (on_screen.y1 - on_screen.y0) / ih / unit;
  cairo_filter_t filter = CAIRO_FILTER_NEAREST;
  if (!(zoom_x > 1 || zoom_y > 1) && ctx.quality == 2) filter = CAIRO_FILTER_BEST;

  const double op = ctx.in_knockout ? 1 : opacityOf(element);
  cairo_save(cr);
  cairo_translate(cr, dest.x0, dest.y0);
  cairo_scale(cr, sx, sy);
  // A surface of our own over the shared pixels: bands drawing at once must
  // not share one Cairo surface as a source.
  cairo_surface_t* pixels = cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(image.get()), CAIRO_FORMAT_ARGB32, iw, ih,
      cairo_image_surface_get_stride(image.get()));
  cairo_set_source_surface(cr, pixels, 0, 0);
  cairo_surface_destroy(pixels);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, iw, ih);
  if (op >= 1) {
    cairo_fill(cr);
  } else {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, op);
  }
  cairo_restore(cr);

  endMask(ctx, mask);
  if (clipped) cairo_restore(cr);
  if (filtered) end_filter(ctx);
  ++ctx.result->images;
}

}  // namespace svgscene::renderer
