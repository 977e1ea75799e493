// Image elements: the decoded picture placed by preserveAspectRatio, with
// the element's clip path, mask and opacity.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/export/declared_encoding.h"
#include "vector-engine/render/image_loading.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/scene.h"

namespace svgscene::renderer {

namespace {

ImageRef picture_of(Ctx& ctx, const Node& element) {
  const std::string href = element.href();
  if (ctx.texture_cache == nullptr || element.id == 0) return loadImage(href, *ctx.references);
  std::unique_lock<std::mutex> lock;
  if (ctx.cache_lock != nullptr) lock = std::unique_lock<std::mutex>(*ctx.cache_lock);
  auto it = ctx.texture_cache->find(element.id);
  if (it != ctx.texture_cache->end() && it->second.href == href) return it->second.image;
  ImageRef image = loadImage(href, *ctx.references);
  (*ctx.texture_cache)[element.id] = {href, image};
  return image;
}

// SVG documents shown by image elements nest at most this deep (a document
// showing itself stops here). Per thread: bands draw on their own threads.
thread_local int svg_picture_depth = 0;
// The files being drawn as pictures: a document that shows itself, or a
// document around it, is not drawn again.
thread_local std::vector<std::string> svg_pictures_drawing;

struct SvgPicture {
  std::shared_ptr<Scene> scene;
  double width = 0;  // the document's size in its own user units
  double height = 0;
  std::string base_dir;
  std::optional<std::string> bound;
  std::string source;  // the file; empty for a data URI
};

std::shared_ptr<Scene> cached_document(Ctx& ctx, const Node& element, const std::string& href) {
  if (ctx.texture_cache == nullptr || element.id == 0) return nullptr;
  std::unique_lock<std::mutex> lock;
  if (ctx.cache_lock != nullptr) lock = std::unique_lock<std::mutex>(*ctx.cache_lock);
  auto it = ctx.texture_cache->find(element.id);
  return it != ctx.texture_cache->end() && it->second.href == href ? it->second.document : nullptr;
}

void cache_document(Ctx& ctx, const Node& element, const std::string& href, std::shared_ptr<Scene> document) {
  if (ctx.texture_cache == nullptr || element.id == 0) return;
  std::unique_lock<std::mutex> lock;
  if (ctx.cache_lock != nullptr) lock = std::unique_lock<std::mutex>(*ctx.cache_lock);
  TextureEntry& entry = (*ctx.texture_cache)[element.id];
  entry.href = href;
  entry.image = nullptr;
  entry.document = std::move(document);
}

// The SVG document behind the element's reference, parsed with its style
// sheets applied; none for anything else.
std::optional<SvgPicture> svg_picture(Ctx& ctx, const Node& element) {
  if (svg_picture_depth >= kMaxSvgPictureDepth) return std::nullopt;
  const std::string href = element.href();
  const std::optional<std::filesystem::path> file = platform::reference_file(trim(href), *ctx.references);
  const std::string source = file ? file->lexically_normal().string() : std::string();
  if (!source.empty() &&
      std::find(svg_pictures_drawing.begin(), svg_pictures_drawing.end(), source) != svg_pictures_drawing.end()) {
    return std::nullopt;
  }
  SvgPicture picture;
  picture.source = source;
  picture.scene = cached_document(ctx, element, href);
  if (!picture.scene) {
    std::string bytes;
    if (!load_image_bytes(href, *ctx.references, &bytes)) return std::nullopt;
    // A picture in UTF-16 or another declared encoding is looked at as UTF-8.
    svgexport::FlattenCssResult reading;
    bytes = svgexport::as_utf8(bytes, reading);
    if (!looks_like_svg(bytes)) return std::nullopt;
    picture.scene = std::make_shared<Scene>(parse_svg(svgexport::flatten_css(bytes).text));
    cache_document(ctx, element, href, picture.scene);
  }
  const Node* root = find_svg_root(picture.scene->root);
  if (root == nullptr) return std::nullopt;
  ViewBox vb;
  const bool has_vb = read_view_box(*root, &vb);
  const LengthFrame frame{has_vb ? vb.width : 100, has_vb ? vb.height : 100, 16};
  picture.width = length_attr(*root, "width", LengthAxis::x, frame, has_vb ? vb.width : 100);
  picture.height = length_attr(*root, "height", LengthAxis::y, frame, has_vb ? vb.height : 100);
  // A document file resolves its own references from its folder, within
  // the bound its reference had.
  picture.base_dir = ctx.references->folder;
  picture.bound = ctx.references->bound;
  if (file) picture.base_dir = file->parent_path().string();
  return picture;
}

// The document drawn as vectors into `dest`, clipped to the image's box,
// its own viewBox fitted by its own preserveAspectRatio.
void draw_svg_picture(Ctx& ctx, const Node& element, const SvgPicture& picture, const Rect& dest, const Rect& box) {
  cairo_t* cr = ctx.canvas;
  const Node* root = find_svg_root(picture.scene->root);
  const double op = ctx.in_knockout ? 1 : opacityOf(element);
  const bool clipped = apply_element_clip(ctx, element, box);
  const MaskState mask = beginMask(ctx, element, box);
  cairo_save(cr);
  clip_rect(cr, box, false);
  if (op < 1) begin_layer(cr);
  Mat3 m = Mat3::translate(dest.x0, dest.y0) *
           Mat3::scale((dest.x1 - dest.x0) / picture.width, (dest.y1 - dest.y0) / picture.height);
  ViewBox vb;
  if (read_view_box(*root, &vb)) {
    m = m * view_box_matrix(picture.width, picture.height, vb, parseAspectRatio(root->attr("preserveAspectRatio")));
  }
  if (transform_canvas(cr, m)) {
    SceneRenderer renderer(*picture.scene);
    renderer.base_dir = picture.base_dir;
    renderer.reference_bound = picture.bound;
    renderer.quality = ctx.quality;
    ++svg_picture_depth;
    svg_pictures_drawing.push_back(picture.source);
    renderer.render(cr, Rect{});
    svg_pictures_drawing.pop_back();
    --svg_picture_depth;
  }
  if (op < 1) end_layer_alpha(cr, op);
  cairo_restore(cr);
  endMask(ctx, mask);
  if (clipped) cairo_restore(cr);
  ++ctx.result->images;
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
  if (!style.visible) return;
  const LengthFrame frame = length_frame(ctx, style);
  const double x = length_attr(element, "x", LengthAxis::x, frame, 0);
  const double y = length_attr(element, "y", LengthAxis::y, frame, 0);
  double w = length_attr(element, "width", LengthAxis::x, frame, -1);
  double h = length_attr(element, "height", LengthAxis::y, frame, -1);
  if (w == 0 || h == 0) return;
  const ImageRef image = picture_of(ctx, element);
  int iw = image ? cairo_image_surface_get_width(image.get()) : 0;
  int ih = image ? cairo_image_surface_get_height(image.get()) : 0;
  std::optional<SvgPicture> document;
  if (!image) {
    document = svg_picture(ctx, element);
    if (!document) {
      ctx.note("image-unresolved");
      return;
    }
  }
  const double natural_w = document ? document->width : iw;
  const double natural_h = document ? document->height : ih;
  // A missing size is the picture's own, keeping its proportions when only
  // one side is given.
  if (w < 0 && h < 0) {
    w = natural_w;
    h = natural_h;
  } else if (w < 0) {
    w = natural_h > 0 ? h * natural_w / natural_h : 0;
  } else if (h < 0) {
    h = natural_w > 0 ? w * natural_h / natural_w : 0;
  }
  if (!(w > 0) || !(h > 0) || !(natural_w > 0) || !(natural_h > 0)) return;
  const AspectRatio ar = parseAspectRatio(element.attr("preserveAspectRatio"));
  double sx = 1, sy = 1;
  fit_scale(w, h, natural_w, natural_h, ar, &sx, &sy);
  const double dx = x + (w - natural_w * sx) * ar.alignX;
  const double dy = y + (h - natural_h * sy) * ar.alignY;
  const Rect dest{dx, dy, dx + natural_w * sx, dy + natural_h * sy};
  const Rect box{x, y, x + w, y + h};
  if (document) {
    draw_svg_picture(ctx, element, *document, dest, box);
    return;
  }

  // The filter works on the picture itself; the clip path and mask on what
  // it gives.
  const bool clipped = apply_element_clip(ctx, element, box);
  if (ctx.outline_mode) {
    draw_outline(ctx, dest);
    if (clipped) cairo_restore(ctx.canvas);
    ++ctx.result->images;
    return;
  }
  const MaskState mask = beginMask(ctx, element, box);
  const bool filtered = applyFilter(ctx, element, box);
  cairo_t* cr = ctx.canvas;  // the filter's surface when filtered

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
  // A sliced picture shows only what falls inside its box.
  if (ar.slice && !ar.none) clip_rect(cr, box, false);
  cairo_translate(cr, dest.x0, dest.y0);
  cairo_scale(cr, sx, sy);
  // A surface of our own over the shared pixels: bands drawing at once must
  // not share one Cairo surface as a source.
  const cairo::Surface pixels(cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(image.get()), CAIRO_FORMAT_ARGB32, iw, ih,
      cairo_image_surface_get_stride(image.get())));
  cairo_set_source_surface(cr, pixels.get(), 0, 0);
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

  if (filtered) end_filter(ctx);
  endMask(ctx, mask);
  if (clipped) cairo_restore(ctx.canvas);
  ++ctx.result->images;
}

}  // namespace svgscene::renderer
