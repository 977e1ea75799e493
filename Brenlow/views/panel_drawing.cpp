/*
 * Gives self-drawn panels their Cairo surface, shapes, text and cached images, with coordinates in
 * points. PanelSurface supplies a context that already carries scale and origin; the free
 * functions draw on that context or another, and read its current transformation where they need
 * device pixels. Pango layouts, font descriptions, metrics, checkerboard tiles and shared stamps
 * live in static storage that is used without locks, so calls must stay on one thread. Stamped
 * drawing runs in steps: place and key the image, render it if no match is kept, then copy it onto
 * whole pixels.
 */
#include "Brenlow/views/panel_drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace brenlow {

Argb argb_scaled_alpha(Argb colour, double factor) {
  // Clamped before the cast because argb_with_alpha keeps only the low eight bits: 300 would wrap
  // to 44. With 0x28808080 and a factor of 0.5, alpha 40 becomes 20, giving 0x14808080.
  double alpha = std::clamp(std::round(argb_alpha(colour) * factor), 0.0, 255.0);
  return argb_with_alpha(colour, static_cast<unsigned>(alpha));
}

double panel_backing_scale(bool has_window, double window_factor) {
  if (!has_window) return 2;
  return window_factor > 0 ? window_factor : 1;
}

PanelSurface::PanelSurface(double width_pt, double height_pt, double scale, double origin_x, double origin_y)
    : scale_(scale > 0 ? scale : 1) {
  // Rounded up so a partly covered last pixel still exists: 10.5 points at scale 1.5 are 15.75, so
  // 16 pixels. A NaN size passes through max and ceil and fails the negated test below, which
  // leaves cr_ null and ok() false.
  double w = std::ceil(std::max(width_pt, 0.0) * scale_);
  double h = std::ceil(std::max(height_pt, 0.0) * scale_);
  // Beyond this a panel is not on any screen; refuse rather than allocate.
  if (!(w <= 32768 && h <= 32768)) return;
  pixel_width_ = std::max(static_cast<int>(w), 1);
  pixel_height_ = std::max(static_cast<int>(h), 1);
  surface_ = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, pixel_width_, pixel_height_);
  if (!surface_) return;
  cr_.reset(cairo_create(surface_.get()));
  // Curves flattened to a quarter pixel: invisible at any scale, and much
  // cheaper to stroke than the default tenth.
  cairo_set_tolerance(cr_.get(), 0.25);
  // Scale comes before translate so the origin is given in points: at scale 2 with origin (10,
  // 20), the point (12, 20) lands on pixel (4, 0).
  cairo_scale(cr_.get(), scale_, scale_);
  cairo_translate(cr_.get(), -origin_x, -origin_y);
}

std::uint32_t PanelSurface::pixel(int x, int y) const {
  if (surface_ == nullptr || x < 0 || y < 0 || x >= pixel_width_ || y >= pixel_height_) return 0;
  // Cairo may still hold pending drawing, so it is flushed before the bytes are read. Rows are
  // stepped by stride, which can be wider than four bytes per pixel.
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  int stride = cairo_image_surface_get_stride(surface_.get());
  return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
}

void set_source_argb(cairo_t* cr, Argb colour) {
  // Cairo takes the colour channels here without alpha multiplied in, unlike the premultiplied
  // words that pixel() returns.
  cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                        (colour >> 24) / 255.0);
}

void fill_rect(cairo_t* cr, const PanelRect& rect, Argb colour, bool antialias) {
  // Saving covers the antialias mode and the source but not the path, so the caller must not leave
  // an unfinished path behind: it would be filled along with this rectangle.
  cairo_save(cr);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
  set_source_argb(cr, colour);
  cairo_fill(cr);
  cairo_restore(cr);
}

void stroke_line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Argb colour, bool antialias) {
  // An axis-aligned line without anti-aliasing is a rectangle: Cairo fills
  // those as pixel runs, far faster than it strokes.
  if (!antialias && (x0 == x1 || y0 == y1)) {
    double half = width / 2;
    // The width is spread evenly about the line, and min with abs accepts end points in either
    // order: x = 10 from y = 30 to y = 5 at width 2 gives the rectangle (9, 5, 2, 25).
    PanelRect r = x0 == x1 ? PanelRect{x0 - half, std::min(y0, y1), width, std::abs(y1 - y0)}
                           : PanelRect{std::min(x0, x1), y0 - half, std::abs(x1 - x0), width};
    fill_rect(cr, r, colour, false);
    return;
  }
  cairo_save(cr);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_width(cr, width);
  set_source_argb(cr, colour);
  cairo_stroke(cr);
  cairo_restore(cr);
}

namespace {

// A quarter ellipse from the corner's start to its end, centred at (cx, cy).
void corner_arc(cairo_t* cr, double cx, double cy, double rx, double ry, double from, double to) {
  // A zero scale factor would put the Cairo context into an error state. With both radii zero the
  // centre is the corner itself, so a line to it makes a square corner.
  if (rx <= 0 || ry <= 0) {
    cairo_line_to(cr, cx + rx * std::cos(from), cy + ry * std::sin(from));
    return;
  }
  // Path points are transformed when they are added, so the restore undoes the stretched unit
  // circle's matrix and leaves the finished arc in the caller's path.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, from, to);
  cairo_restore(cr);
}

}  // namespace

void rounded_rect_path(cairo_t* cr, const PanelRect& r, const CornerRadii& radii) {
  // Each radius is limited to half its side, so neighbouring arcs can meet but not overlap: radius
  // 8 in a 10 by 6 rectangle becomes 5 along x and 3 along y.
  double half_w = std::max(r.w, 0.0) / 2;
  double half_h = std::max(r.h, 0.0) / 2;
  auto cx = [&](double v) { return std::clamp(v, 0.0, half_w); };
  auto cy = [&](double v) { return std::clamp(v, 0.0, half_h); };
  double tlx = cx(radii.top_left_x), tly = cy(radii.top_left_y);
  double trx = cx(radii.top_right_x), try_ = cy(radii.top_right_y);
  double brx = cx(radii.bottom_right_x), bry = cy(radii.bottom_right_y);
  double blx = cx(radii.bottom_left_x), bly = cy(radii.bottom_left_y);
  constexpr double kPi = 3.14159265358979323846;
  // Starts a sub-path without clearing what is there, which lets stroke_rounded_rect put two
  // outlines in one path. With y pointing down, the corners run clockwise on screen from the top
  // left edge.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, r.x + tlx, r.y);
  cairo_line_to(cr, r.right() - trx, r.y);
  corner_arc(cr, r.right() - trx, r.y + try_, trx, try_, -kPi / 2, 0);
  cairo_line_to(cr, r.right(), r.bottom() - bry);
  corner_arc(cr, r.right() - brx, r.bottom() - bry, brx, bry, 0, kPi / 2);
  cairo_line_to(cr, r.x + blx, r.bottom());
  corner_arc(cr, r.x + blx, r.bottom() - bly, blx, bly, kPi / 2, kPi);
  cairo_line_to(cr, r.x, r.y + tly);
  corner_arc(cr, r.x + tlx, r.y + tly, tlx, tly, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void rounded_rect_path(cairo_t* cr, const PanelRect& rect, double radius) {
  rounded_rect_path(cr, rect, CornerRadii::all(radius));
}

namespace {

// Three box blurs approximate a Gaussian; one pass over a row of alpha values.
void box_blur_line(std::vector<float>& line, std::vector<float>& scratch, int radius) {
  int n = static_cast<int>(line.size());
  if (radius <= 0 || n == 0) return;
  scratch.assign(line.size(), 0);
  double sum = 0;
  double width = 2.0 * radius + 1;
  // The window's sum is built once for index 0 and then slides, so the cost per value does not
  // grow with the radius. Values outside the row count as zero while the divisor stays the full
  // width, which fades the ends: radius 1 turns 0 0 9 0 0 into 0 3 3 3 0.
  for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? line[i] : 0;
  for (int i = 0; i < n; ++i) {
    scratch[i] = static_cast<float>(sum / width);
    int out = i - radius, in = i + radius + 1;
    if (out >= 0) sum -= line[out];
    if (in < n) sum += line[in];
  }
  // The result moves into line and the old values become scratch, so the next pass reuses both
  // buffers.
  line.swap(scratch);
}

}  // namespace

void fill_blurred_rounded_rect(cairo_t* cr, const PanelRect& rect, const CornerRadii& radii, Argb colour,
                               double sigma) {
  // The mask is made in device pixels, so the blur is as wide at every scale.
  double sx = 1, sy = 1;
  cairo_user_to_device_distance(cr, &sx, &sy);
  // The horizontal scale serves both axes, so the transformation is expected to scale them alike.
  // The floor keeps the later division by scale finite.
  double scale = std::max(std::abs(sx), 1e-3);
  double sigma_px = std::max(sigma * scale, 0.0);
  // Room for the blur to spread on each side. Sigma 4 at scale 2 is 8 pixels, so pad is 25, and a
  // rectangle 100 points wide needs a mask 250 pixels wide.
  int pad = static_cast<int>(std::ceil(sigma_px * 3)) + 1;
  int w = static_cast<int>(std::ceil(rect.w * scale)) + 2 * pad;
  int h = static_cast<int>(std::ceil(rect.h * scale)) + 2 * pad;
  // An empty or oversized mask draws no shadow at all; there is no unblurred fallback.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return;
  const svgscene::cairo::Surface owned = svgscene::cairo::image_surface(CAIRO_FORMAT_A8, w, h);
  if (!owned) return;
  cairo_surface_t* mask = owned.get();
  {
    // The inner block ends this context before the mask's bytes are edited directly. The shape
    // sits pad pixels in from the mask's corner.
    const svgscene::cairo::Context mcr(cairo_create(mask));
    cairo_scale(mcr.get(), scale, scale);
    rounded_rect_path(mcr.get(), {pad / scale, pad / scale, rect.w, rect.h}, radii);
    cairo_fill(mcr.get());
  }
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  // Half the box width at which three passes spread about as far as the Gaussian. For 8 pixels the
  // root of 257 is 16.03, so the radius is 8 and three passes reach 24 pixels, inside the pad of
  // 25.
  int radius = static_cast<int>(std::round(std::sqrt(12.0 * sigma_px * sigma_px / 3 + 1) / 2));
  std::vector<float> line, scratch;
  for (int y = 0; y < h; ++y) {
    line.assign(data + y * stride, data + y * stride + w);
    for (int pass = 0; pass < 3; ++pass) box_blur_line(line, scratch, radius);
    for (int x = 0; x < w; ++x) data[y * stride + x] = static_cast<unsigned char>(std::clamp(line[x] + 0.5f, 0.f, 255.f));
  }
  // A Gaussian separates into rows and columns, so the columns are blurred from the bytes the row
  // loop has already written back. Adding 0.5 there and here makes the cast round instead of
  // truncate.
  for (int x = 0; x < w; ++x) {
    line.resize(h);
    for (int y = 0; y < h; ++y) line[y] = data[y * stride + x];
    for (int pass = 0; pass < 3; ++pass) box_blur_line(line, scratch, radius);
    for (int y = 0; y < h; ++y) data[y * stride + x] = static_cast<unsigned char>(std::clamp(line[y] + 0.5f, 0.f, 255.f));
  }
  // Tells Cairo the bytes changed behind its back; without it a cached copy of the mask could be
  // drawn.
  cairo_surface_mark_dirty(mask);
  cairo_save(cr);
  set_source_argb(cr, colour);
  // Undoes the mask's padding and scale so one mask pixel covers one device pixel. A pad of 25 at
  // scale 2 moves the mask 12.5 points up and left of the rectangle.
  cairo_translate(cr, rect.x - pad / scale, rect.y - pad / scale);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_restore(cr);
}

namespace {

// Font descriptions are made once per (size, weight, style) and kept.
PangoFontDescription* font_description(const PanelFont& font) {
  // The map owns the descriptions and keeps them for the life of the process, so callers must not
  // free or change what they get.
  static auto* cache = new std::map<std::tuple<double, int, bool>, PangoFontDescription*>();
  auto key = std::make_tuple(font.size, static_cast<int>(font.weight), font.italic);
  auto found = cache->find(key);
  if (found != cache->end()) return found->second;
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, "sans-serif");
  // An absolute size is in device units, independent of font resolution: 13 is stored as 13 × 1024
  // Pango units.
  pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
  PangoWeight weight = font.weight == PanelWeight::regular    ? PANGO_WEIGHT_NORMAL
                       : font.weight == PanelWeight::semibold ? PANGO_WEIGHT_SEMIBOLD
                                                              : PANGO_WEIGHT_BOLD;
  pango_font_description_set_weight(description, weight);
  pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  cache->emplace(key, description);
  return description;
}

// Measuring needs no target: one layout on a shared context, made once.
PangoLayout* measuring_layout(const PanelFont& font, std::string_view text) {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* made = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(made, 72);
    return made;
  }();
  // Every caller shares this layout, and the next call replaces its font and text. Read the result
  // before measuring anything else.
  static PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font_description(font));
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

double measure_text_width(const PanelFont& font, std::string_view text) {
  if (text.empty()) return 0;
  PangoRectangle logical;
  pango_layout_get_extents(measuring_layout(font, text), nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

PanelRect text_ink_bounds(const PanelFont& font, std::string_view text) {
  if (text.empty()) return {};
  PangoLayout* layout = measuring_layout(font, text);
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  // Pango measures y from the layout's top; subtracting the baseline makes ink above it negative.
  // An ink top of 4 with a baseline at 13 gives -9.
  return {static_cast<double>(ink.x) / PANGO_SCALE, static_cast<double>(ink.y) / PANGO_SCALE - baseline,
          static_cast<double>(ink.width) / PANGO_SCALE, static_cast<double>(ink.height) / PANGO_SCALE};
}

PanelFontMetrics panel_font_metrics(const PanelFont& font) {
  static std::map<std::tuple<double, int, bool>, PanelFontMetrics> cache;
  auto key = std::make_tuple(font.size, static_cast<int>(font.weight), font.italic);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  PangoLayout* layout = measuring_layout(font, "Ag");
  // Metrics come from the context and the font description; the layout is fetched only to reach
  // that context, so its text has no effect on them. The returned object is a reference this
  // function must release.
  PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(layout), font_description(font), nullptr);
  PanelFontMetrics result{static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE,
                          static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE};
  pango_font_metrics_unref(metrics);
  cache.emplace(key, result);
  return result;
}

double centred_baseline(const PanelFont& font, double middle) {
  PanelFontMetrics m = panel_font_metrics(font);
  // With ascent 12, descent 4 and middle 10 the baseline is 14, so the line spans 2 to 18 and is
  // centred on 10.
  return middle + (m.ascent - m.descent) / 2;
}

void draw_text(cairo_t* cr, const PanelFont& font, std::string_view text, double x, double baseline, Argb colour) {
  if (text.empty()) return;
  // One layout for all drawing, made once; each use takes the target's transformation.
  static PangoLayout* layout = [] {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_resolution(context, 72);
    PangoLayout* made = pango_layout_new(context);
    g_object_unref(context);
    return made;
  }();
  // The shared layout may last have served a target with another scale or font options, so it is
  // brought in line with this one before every use.
  pango_cairo_update_layout(cr, layout);
  pango_layout_set_font_description(layout, font_description(font));
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  cairo_save(cr);
  set_source_argb(cr, colour);
  // A layout line is drawn with its baseline at the current point.
  cairo_move_to(cr, x, baseline);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
  cairo_restore(cr);
}

namespace {

// One 8 × 8 point tile of the checkerboard in device pixels, made once per
// scale: the repeating pattern then needs no scaling, which pixman fills fast.
cairo_surface_t* checker_tile(int pixels_per_point) {
  static auto* tiles = new std::map<int, cairo_surface_t*>();
  auto found = tiles->find(pixels_per_point);
  if (found != tiles->end()) return found->second;
  // Two squares each way make the repeat seamless: at 2 pixels per point a square is 8 pixels and
  // the tile 16 by 16. The map keeps the surface, so callers only borrow it.
  int square = 4 * pixels_per_point;
  cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * square, 2 * square);
  {
    const svgscene::cairo::Context context(cairo_create(made));
    cairo_t* cr = context.get();
    set_source_argb(cr, 0xFFFFFFFF);
    cairo_paint(cr);
    set_source_argb(cr, 0xFFCCCCCC);
    cairo_rectangle(cr, 0, 0, square, square);
    cairo_rectangle(cr, square, square, square, square);
    cairo_fill(cr);
  }
  tiles->emplace(pixels_per_point, made);
  return made;
}

}  // namespace

double device_scale(cairo_t* cr) {
  double dx = 1, dy = 0;
  // Measuring the transformed unit vector's length keeps the result right under rotation: scale 2
  // turned by 90 degrees gives (0, 2), still 2.
  cairo_user_to_device_distance(cr, &dx, &dy);
  return std::hypot(dx, dy);
}

void set_checkerboard_source(cairo_t* cr, double origin_x, double origin_y) {
  // Tiles exist only for whole scales from 1 to 8, so 1.5 uses the tile for 2 and Cairo resamples
  // it with the nearest filter.
  int pixels_per_point = std::clamp(static_cast<int>(std::lround(device_scale(cr))), 1, 8);
  const svgscene::cairo::Pattern pattern(cairo_pattern_create_for_surface(checker_tile(pixels_per_point)));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  cairo_matrix_t matrix;
  // Pattern space is tile pixels, starting at the origin.
  cairo_matrix_init_scale(&matrix, pixels_per_point, pixels_per_point);
  // The translation applies to a point before the scale. With origin (10, 10) and 2 pixels per
  // point, (14, 10) maps to tile pixel (8, 0), where the second square starts.
  cairo_matrix_translate(&matrix, -origin_x, -origin_y);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  // The context takes its own reference, so the local pattern may be released on return.
  cairo_set_source(cr, pattern.get());
}

namespace {

// bytes must equal the sum of width × height × 4 over the stamps, so the two change together.
struct StampCache {
  std::map<std::string, svgscene::cairo::Surface> stamps;
  std::size_t bytes = 0;
};

StampCache& stamp_cache() {
  static StampCache* cache = new StampCache();
  return *cache;
}

// Cairo tells user data apart by the key's address, so its contents do not matter but there must
// be just one.
cairo_user_data_key_t g_serial_key;

}  // namespace

std::uint64_t image_serial(cairo_surface_t* surface) {
  static std::uint64_t next = 0;
  void* found = cairo_surface_get_user_data(surface, &g_serial_key);
  if (found != nullptr) return *static_cast<std::uint64_t*>(found);
  auto* serial = new std::uint64_t(++next);
  // The surface owns the number and deletes it when destroyed. A new surface at the same address
  // carries no user data and so gets a fresh number.
  cairo_surface_set_user_data(surface, &g_serial_key, serial, [](void* data) { delete static_cast<std::uint64_t*>(data); });
  return *serial;
}

namespace {

// ix and iy are the whole device pixel where the image is copied; fx and fy are the offset drawn
// into the image itself.
struct StampPlace {
  double ix = 0, iy = 0, fx = 0, fy = 0, scale = 1;
  int w = 0, h = 0;
  std::string key;
};

// Where the stamp lands in device pixels, and its full key.
StampPlace stamp_place(cairo_t* cr, const std::string& key, const PanelRect& bounds) {
  StampPlace p;
  double dx = bounds.x, dy = bounds.y;
  cairo_user_to_device(cr, &dx, &dy);
  p.scale = device_scale(cr);
  // A left edge at 10.3 gives ix 10 and fx 0.25. At 10.9 the fraction rounds up to 1, which stays
  // in fx instead of carrying into ix.
  p.ix = std::floor(dx);
  p.iy = std::floor(dy);
  // A quarter pixel of position is invisible; finer keys would only fill the cache.
  p.fx = std::round((dx - p.ix) * 4) / 4;
  p.fy = std::round((dy - p.iy) * 4) / 4;
  // The fraction counts because drawing starts that far in, and one more pixel is spare: 20 points
  // at scale 2 with fx 0.25 need 41 pixels, so 42.
  p.w = static_cast<int>(std::ceil(bounds.w * p.scale + p.fx)) + 1;
  p.h = static_cast<int>(std::ceil(bounds.h * p.scale + p.fy)) + 1;
  // The numbers' bytes, not their text: keys are only compared, and
  // formatting doubles for every glyph of every pass is slow.
  p.key.reserve(key.size() + 5 * sizeof(double));
  p.key = key;
  // The five doubles form a tail of fixed length, so different names cannot run together into
  // equal keys. The position itself is absent, so `draw` must paint the same picture relative to
  // bounds wherever bounds lies.
  for (double v : {p.scale, p.fx, p.fy, bounds.w, bounds.h}) p.key.append(reinterpret_cast<const char*>(&v), sizeof v);
  return p;
}

// At the limit a stamp takes 4 MiB, so it still fits the 12 MiB cache once that is emptied.
bool stampable(const StampPlace& p) { return p.w > 0 && p.h > 0 && p.w <= 1024 && p.h <= 1024; }

svgscene::cairo::Surface render_stamp(const StampPlace& p, const PanelRect& bounds,
                                      const std::function<void(cairo_t*)>& draw) {
  svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h));
  const svgscene::cairo::Context context(cairo_create(surface.get()));
  cairo_t* sc = context.get();
  cairo_set_tolerance(sc, 0.25);
  // Applied to a point in reverse: subtract the bounds' corner, scale, add the fraction. With
  // bounds.x 5, scale 2 and fx 0.25, x = 6 lands at 2.25. Rotation and the target's current source
  // are not carried over, so `draw` must set its own colours.
  cairo_translate(sc, p.fx, p.fy);
  cairo_scale(sc, p.scale, p.scale);
  cairo_translate(sc, -bounds.x, -bounds.y);
  draw(sc);
  return surface;
}

void blit_stamp(cairo_t* cr, cairo_surface_t* surface, const StampPlace& p) {
  cairo_save(cr);
  // In device space with whole-pixel offsets the image is copied without resampling. The caller's
  // clip still applies.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, surface, p.ix, p.iy);
  cairo_rectangle(cr, p.ix, p.iy, p.w, p.h);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void draw_stamped(cairo_t* cr, const std::string& key, const PanelRect& bounds,
                  const std::function<void(cairo_t*)>& draw) {
  StampPlace p = stamp_place(cr, key, bounds);
  if (!stampable(p)) {
    draw(cr);
    return;
  }
  StampCache& cache = stamp_cache();
  auto found = cache.stamps.find(p.key);
  if (found == cache.stamps.end()) {
    std::size_t size = static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 4;
    // Everything is dropped at once, without tracking which stamps were used last. This happens
    // before the insertion, so `found` is set afresh below and the clear cannot invalidate it.
    if (cache.bytes + size > kMaxStampBytes) {
      cache.stamps.clear();
      cache.bytes = 0;
    }
    found = cache.stamps.emplace(p.key, render_stamp(p, bounds, draw)).first;
    cache.bytes += size;
  }
  blit_stamp(cr, found->second.get(), p);
}

void draw_stamped(cairo_t* cr, PanelStamp* slot, const std::string& key, const PanelRect& bounds,
                  const std::function<void(cairo_t*)>& draw) {
  StampPlace p = stamp_place(cr, key, bounds);
  if (!stampable(p)) {
    draw(cr);
    return;
  }
  // A slot holds one picture, and any change of key, including scale or pixel fraction, replaces
  // it. Its bytes do not count towards kMaxStampBytes.
  if (!slot->surface || slot->key != p.key) {
    slot->surface = render_stamp(p, bounds, draw);
    slot->key = p.key;
  }
  blit_stamp(cr, slot->surface.get(), p);
}

void stroke_rounded_rect(cairo_t* cr, const PanelRect& rect, double radius, double width, Argb colour) {
  // An even-odd fill between the outline's outer and inner edges: Cairo fills
  // far faster than it strokes, and the ring looks the same.
  double half = width / 2;
  cairo_save(cr);
  // A leftover path would take part in the even-odd fill and punch holes in the ring.
  cairo_new_path(cr);
  // A 100 by 20 rectangle with radius 4 and width 2 gets an outer edge of 102 by 22 with radius 5
  // and an inner one of 98 by 18 with radius 3.
  rounded_rect_path(cr, rect.inset(-half), radius + half);
  rounded_rect_path(cr, rect.inset(half), std::max(radius - half, 0.0));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  set_source_argb(cr, colour);
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw_checkerboard(cairo_t* cr, const PanelRect& rect) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
  set_checkerboard_source(cr, rect.x, rect.y);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace brenlow
