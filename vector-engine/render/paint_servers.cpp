// Fills and strokes: solid colours, gradients (linear, radial, two-point
// conical, sweep) and patterns as Cairo sources.

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/mesh_gradients.h"
#include "vector-engine/render/gradient_stops.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/render/sweep_gradient.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::renderer {

namespace {

constexpr int kMaxHrefChain = 16;
// Largest side of a pattern tile raster and of a baked sweep gradient.
constexpr int kMaxTileSide = 4096;
// A pattern tile larger than this on the device is drawn coarser: each band
// of a frame draws its own tile.
constexpr double kMaxTilePixels = 4 * 1024 * 1024;

// The attributes and stops a gradient or pattern collects along its href
// chain: the nearest element's value of each attribute wins.
struct ServerDef {
  std::unordered_map<std::string_view, std::string_view> attrs;
  // An href chain that comes back to one of its elements is cut there: the
  // elements met so far give the attributes and stops.
  std::vector<const Node*> chain;

  std::optional<std::string_view> get(std::string_view name) const {
    auto it = attrs.find(name);
    if (it == attrs.end()) return std::nullopt;
    return it->second;
  }
  std::string_view get_or(std::string_view name, std::string_view fallback) const {
    return get(name).value_or(fallback);
  }
};

// Attributes a gradient takes from a referenced gradient of the other type:
// only those both types have.
bool shared_by_gradients(std::string_view name) {
  return name == "gradientUnits" || name == "gradientTransform" || name == "spreadMethod";
}

bool is_gradient(const Node& node) {
  return node.kind == ElementKind::linear_gradient || node.kind == ElementKind::radial_gradient;
}

ServerDef collect_server(const Ctx& ctx, const Node& element) {
  ServerDef def;
  const Node* node = &element;
  while (node != nullptr && static_cast<int>(def.chain.size()) < kMaxHrefChain &&
         std::find(def.chain.begin(), def.chain.end(), node) == def.chain.end()) {
    const bool foreign = node != &element && is_gradient(element) && is_gradient(*node) && node->kind != element.kind;
    // A gradient takes nothing but stops from a pattern, and a pattern
    // nothing from a gradient.
    const bool unrelated = node != &element && is_gradient(element) != is_gradient(*node);
    if (unrelated) break;
    def.chain.push_back(node);
    for (const Attr& attr : node->attrs) {
      const std::string_view name = local_name(attr.qname);
      if (name == "href" || !attr.has_value) continue;
      if (foreign && !shared_by_gradients(name)) continue;
      def.attrs.emplace(name, attr.value);
    }
    node = ctx.lookup(href_id(*node));
  }
  return def;
}

double number_or_percent(const ServerDef& def, std::string_view name, double fallback) {
  auto v = def.get(name);
  return v ? parseNumberOrPercent(*v, fallback) : fallback;
}

// A gradient (or pattern tile) coordinate: in bounding-box units a number or a fraction
// written as a percentage; in user space a length, percentages of the
// viewport. `fallback` is the default as a fraction of the box or viewport.
double gradient_coordinate(const Ctx& ctx, const ServerDef& def, bool user_space, std::string_view name,
                           LengthAxis axis, double fallback) {
  const LengthFrame frame{ctx.viewport_width, ctx.viewport_height, 16};
  const double side = axis == LengthAxis::x   ? frame.width
                      : axis == LengthAxis::y ? frame.height
                                              : std::sqrt((frame.width * frame.width + frame.height * frame.height) / 2);
  auto v = def.get(name);
  if (!user_space) return v ? parseNumberOrPercent(*v, fallback) : fallback;
  double out = 0;
  if (v && read_length(trim(*v), axis, frame, &out)) return out;
  return fallback * side;
}

std::uint32_t scale_alpha(std::uint32_t color, double factor) {
  const double a = static_cast<double>(color >> 24) * std::clamp(factor, 0.0, 1.0);
  return (static_cast<std::uint32_t>(std::lround(a)) << 24) | (color & 0x00FFFFFFu);
}

// A stop's own value, "inherit" taking the value its parent declares, and so
// on up: these properties are not inherited otherwise, so a parent that
// declares nothing gives the initial value (nullopt).
std::optional<std::string> stop_property(Ctx& ctx, const Node& stop, const StyleDecls& decls, std::string_view name) {
  std::optional<std::string> value = styleOrAttr(decls, stop, name);
  if (!value || trim_lower(*value) != "inherit") return value;
  const std::vector<const Node*> chain = ancestors_of(ctx, stop);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    value = property_of(**it, name);
    if (!value || trim_lower(*value) != "inherit") return value;
  }
  return std::nullopt;
}

std::vector<GradientStop> collect_stops(Ctx& ctx, const ServerDef& def, double opacity) {
  std::vector<GradientStop> stops;
  const Node* holder = nullptr;
  for (const Node* node : def.chain) {
    for (const Node& child : node->children) {
      if (child.type == NodeType::element && child.kind == ElementKind::stop) {
        holder = node;
        break;
      }
    }
    if (holder) break;
  }
  if (holder == nullptr) return stops;
  double last = 0;
  for (const Node& stop : holder->children) {
    if (stop.type != NodeType::element || stop.kind != ElementKind::stop) continue;
    const StyleDecls decls = element_decls(stop);
    const double offset =
        std::clamp(parseNumberOrPercent(styleOrAttr(decls, stop, "offset").value_or(""), 0), 0.0, 1.0);
    std::uint32_t color = 0xFF000000;
    if (auto c = stop_property(ctx, stop, decls, "stop-color")) {
      const std::string t = trim_lower(*c);
      if (t == "currentcolor") {
        // The stop's own colour where it is written, not the painted element's.
        color = style_in_place(ctx, stop).color;
      } else if (!t.empty()) {
        parseColor(t, &color);
      }
    }
    const double stop_opacity =
        std::clamp(parseNumberOrPercent(stop_property(ctx, stop, decls, "stop-opacity").value_or(""), 1), 0.0, 1.0);
    color = scale_alpha(color, stop_opacity);
    if (opacity < 1) color = scale_alpha(color, std::max(opacity, 0.0));
    last = std::max(last, offset);
    stops.push_back({last, color});
  }
  if (stops.size() == 1) stops.push_back({1, stops[0].color});
  return stops;
}

Spread read_spread(const ServerDef& def) {
  const std::string s = trim_lower(def.get_or("spreadMethod", "pad"));
  if (s == "repeat") return Spread::repeat;
  if (s == "reflect") return Spread::reflect;
  return Spread::pad;
}

// Unit square onto the box (each side 1 when not positive).
Mat3 box_matrix(const Rect& box) {
  if (box.empty()) return Mat3{};
  const double w = box.x1 - box.x0;
  const double h = box.y1 - box.y0;
  return Mat3::translate(box.x0, box.y0) * Mat3::scale(w > 0 ? w : 1, h > 0 ? h : 1);
}

void add_stops(cairo_pattern_t* p, const std::vector<GradientStop>& stops) {
  for (const GradientStop& s : stops) {
    cairo_pattern_add_color_stop_rgba(p, s.offset, ((s.color >> 16) & 255) / 255.0, ((s.color >> 8) & 255) / 255.0,
                                      (s.color & 255) / 255.0, (s.color >> 24) / 255.0);
  }
}

// A PDF shading pads with what its function gives at the ends of its
// domain, which at two stops on one end offset is the inner one: the band
// past that end would take the wrong colour. Stretched past those ends, its
// stops squeezed to match, the gradient holds the padding as a band of its
// own. `c` is x1 y1 x2 y2 of a line, or fx fy fr cx cy r of circles (only
// their outer end is stretched: circles do not shrink below no radius).
void stretch_hard_stop_ends(bool radial, double* c, std::vector<GradientStop>& stops) {
  if (stops.size() < 2) return;
  const bool at_start = !radial && stops[0].offset == stops[1].offset;
  const bool at_end = stops[stops.size() - 1].offset == stops[stops.size() - 2].offset;
  if (!at_start && !at_end) return;
  const double before = at_start ? 1 : 0, after = at_end ? 1 : 0;
  const double span = 1 + before + after;
  for (GradientStop& stop : stops) stop.offset = (stop.offset + before) / span;
  if (at_start) stops.insert(stops.begin(), {0, stops.front().color});
  if (at_end) stops.push_back({1, stops.back().color});
  if (radial) {
    for (int k = 0; k < 3; ++k) c[3 + k] = c[k] + (c[3 + k] - c[k]) * (1 + after);
    return;
  }
  for (int k = 0; k < 2; ++k) {
    const double from = c[k], to = c[2 + k];
    c[k] = from - (to - from) * before;
    c[2 + k] = to + (to - from) * after;
  }
}

cairo_extend_t cairo_extend(Spread s) {
  switch (s) {
    case Spread::repeat: return CAIRO_EXTEND_REPEAT;
    case Spread::reflect: return CAIRO_EXTEND_REFLECT;
    case Spread::pad: break;
  }
  return CAIRO_EXTEND_PAD;
}

// Sets `user_to_pattern` on a pattern whose space is mapped to user space by
// `pattern_to_user`; null (pattern released) when it is singular.
cairo_pattern_t* with_matrix(cairo_pattern_t* p, const Mat3& pattern_to_user) {
  cairo::Pattern owned(p);
  const std::optional<Mat3> inv = inverse_of(pattern_to_user);
  if (!inv) return nullptr;
  const cairo_matrix_t m = to_cairo_matrix(*inv);
  cairo_pattern_set_matrix(p, &m);
  return owned.release();
}

// The pixels the current path will touch, in device space, within the clip.
Rect painted_device_area(cairo_t* cr, bool stroking) {
  double x0, y0, x1, y1;
  if (stroking) {
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  } else {
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  }
  Rect area = device_box(cr, {x0 - 1, y0 - 1, x1 + 1, y1 + 1});
  const Rect clip = device_clip_box(cr);
  if (area.empty() || clip.empty()) return Rect{};
  return {std::max(area.x0, clip.x0), std::max(area.y0, clip.y0), std::min(area.x1, clip.x1),
          std::min(area.y1, clip.y1)};
}

// A sweep gradient as a raster source: at device resolution over what the
// path paints, or, for vector output, at the export's resolution (at least
// two pixels per unit) over the object box with a margin.
cairo_pattern_t* sweep_pattern(Ctx& ctx, const SweepGradient& sweep, const Mat3& gradient_to_user, const Rect& box,
                               bool stroking) {
  const std::optional<Mat3> user_to_gradient = inverse_of(gradient_to_user);
  if (!user_to_gradient) return nullptr;
  Mat3 pixel_to_user;  // raster pixel space to user space
  int width = 0;
  int height = 0;
  if (ctx.vector_output) {
    const double w = box.empty() ? 0 : box.x1 - box.x0;
    const double h = box.empty() ? 0 : box.y1 - box.y0;
    const double m = std::max(w, h) * 0.15 + 8;
    const double aw = w + 2 * m;
    const double ah = h + 2 * m;
    const double left = (box.empty() ? 0 : box.x0) - m;
    const double top = (box.empty() ? 0 : box.y0) - m;
    // At least the export's resolution where the page shows it.
    const Mat3 to_device = current_matrix(ctx.canvas);
    const double device = std::sqrt(std::fabs(to_device.a * to_device.d - to_device.b * to_device.c));
    const double per_unit = std::max(2.0, ctx.vector_pixel_scale * (std::isfinite(device) ? device : 1));
    width = std::clamp(static_cast<int>(std::ceil(per_unit * aw)), 1, kMaxTileSide);
    height = std::clamp(static_cast<int>(std::ceil(per_unit * ah)), 1, kMaxTileSide);
    const double sx = std::ceil(per_unit * aw) > kMaxTileSide ? kMaxTileSide / aw : per_unit;
    const double sy = std::ceil(per_unit * ah) > kMaxTileSide ? kMaxTileSide / ah : per_unit;
    pixel_to_user = Mat3::translate(left, top) * Mat3::scale(1 / sx, 1 / sy);
  } else {
    const Rect area = painted_device_area(ctx.canvas, stroking);
    if (area.empty()) return nullptr;
    const std::optional<Mat3> device_to_user = inverse_of(current_matrix(ctx.canvas));
    if (!device_to_user) return nullptr;
    width = static_cast<int>(area.x1 - area.x0);
    height = static_cast<int>(area.y1 - area.y0);
    pixel_to_user = *device_to_user * Mat3::translate(area.x0, area.y0);
  }
  // The kernel adds the pixel origin itself; here the raster starts at 0.
  ImageRef raster = render_sweep_gradient(sweep, *user_to_gradient * pixel_to_user, 0, 0, width, height);
  if (!raster) return nullptr;
  cairo_pattern_t* p = cairo_pattern_create_for_surface(raster.get());
  cairo_pattern_set_filter(p, ctx.vector_output ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  return with_matrix(p, pixel_to_user);
}

// The gradient element as a Cairo source; null when it paints nothing (no
// stops, a radius of 0, a singular matrix), where the paint's fallback colour
// is drawn: none unless the paint names one.
cairo_pattern_t* gradientShader(Ctx& ctx, const Node& element, const Rect& box, double opacity, bool stroking) {
  const ServerDef def = collect_server(ctx, element);
  std::vector<GradientStop> stops = collect_stops(ctx, def, opacity);
  if (stops.empty()) return nullptr;
  const bool user_space = trim_lower(def.get_or("gradientUnits", "objectBoundingBox")) == "userspaceonuse";
  // A box without width or height has no bounding-box units.
  if (!user_space && (box.empty() || !(box.x1 > box.x0) || !(box.y1 > box.y0))) return nullptr;
  const Spread spread = read_spread(def);
  const Mat3 local = (user_space ? Mat3{} : box_matrix(box)) * parse_transform(def.get_or("gradientTransform", ""));
  const std::string type = trim_lower(def.get_or("data-wexo-gradient-type", ""));
  const bool stretch = ctx.vector_output && spread == Spread::pad;
  cairo_pattern_t* p = nullptr;
  if (type == "conical") {
    std::vector<double> v = parseNumberListStrict(def.get_or("data-wexo-conical", ""));
    const double defaults[6] = {0.5, 0.5, 0, 0.5, 0.5, 0.5};
    for (std::size_t i = v.size(); i < 6; ++i) v.push_back(defaults[i]);
    const double r0 = std::max(v[2], 0.0);
    const double r1 = std::max(v[5], 0.0);
    if (r0 == 0 && r1 == 0) return nullptr;
    double c[6] = {v[0], v[1], r0, v[3], v[4], r1};
    if (stretch) stretch_hard_stop_ends(true, c, stops);
    p = cairo_pattern_create_radial(c[0], c[1], c[2], c[3], c[4], c[5]);
  } else if (type == "sweep") {
    std::vector<double> v = parseNumberListStrict(def.get_or("data-wexo-sweep", ""));
    SweepGradient sweep;
    sweep.cx = v.size() > 0 ? v[0] : 0.5;
    sweep.cy = v.size() > 1 ? v[1] : 0.5;
    sweep.start_deg = v.size() > 2 ? v[2] : 0;
    sweep.end_deg = v.size() > 3 && v[3] > sweep.start_deg ? v[3] : sweep.start_deg + 360;
    sweep.stops = std::move(stops);
    sweep.spread = spread;
    return sweep_pattern(ctx, sweep, local, box, stroking);
  } else if (element.kind == ElementKind::radial_gradient) {
    using A = LengthAxis;
    const double cx = gradient_coordinate(ctx, def, user_space, "cx", A::x, 0.5);
    const double cy = gradient_coordinate(ctx, def, user_space, "cy", A::y, 0.5);
    const double r = gradient_coordinate(ctx, def, user_space, "r", A::other, 0.5);
    if (r == 0) {
      // A circle of no size paints the last stop's colour everywhere.
      const std::uint32_t c = stops.back().color;
      return cairo_pattern_create_rgba(((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                                       (c >> 24) / 255.0);
    }
    if (!(r > 0)) return nullptr;
    auto present = [&](std::string_view n) { return def.get(n) && !trim(*def.get(n)).empty(); };
    const double fx = present("fx") ? gradient_coordinate(ctx, def, user_space, "fx", A::x, 0.5) : cx;
    const double fy = present("fy") ? gradient_coordinate(ctx, def, user_space, "fy", A::y, 0.5) : cy;
    // A focal circle larger than the end circle makes a cone from it to the
    // end circle, as the two-point conical gradient draws it.
    const double fr = std::max(gradient_coordinate(ctx, def, user_space, "fr", A::other, 0), 0.0);
    double c[6] = {fx, fy, fr, cx, cy, r};
    if (stretch) stretch_hard_stop_ends(true, c, stops);
    p = cairo_pattern_create_radial(c[0], c[1], c[2], c[3], c[4], c[5]);
  } else {
    using A = LengthAxis;
    double c[4] = {gradient_coordinate(ctx, def, user_space, "x1", A::x, 0),
                   gradient_coordinate(ctx, def, user_space, "y1", A::y, 0),
                   gradient_coordinate(ctx, def, user_space, "x2", A::x, 1),
                   gradient_coordinate(ctx, def, user_space, "y2", A::y, 0)};
    if (stretch) stretch_hard_stop_ends(false, c, stops);
    p = cairo_pattern_create_linear(c[0], c[1], c[2], c[3]);
  }
  add_stops(p, stops);
  cairo_pattern_set_extend(p, cairo_extend(spread));
  return with_matrix(p, local);
}

// The pattern element's tile, drawn at the device resolution it will be
// shown at (recorded as vectors on a vector target), as a repeating Cairo
// source.
cairo_pattern_t* patternShader(Ctx& ctx, const Node& element, const Rect& box, double opacity) {
  const ServerDef def = collect_server(ctx, element);
  const Node* content = nullptr;
  for (const Node* node : def.chain) {
    for (const Node& child : node->children) {
      if (child.type == NodeType::element) {
        content = node;
        break;
      }
    }
    if (content) break;
  }
  if (content == nullptr) return nullptr;
  if (ctx.frame->active_patterns.count(content) > 0) return nullptr;
  const bool user_tile = trim_lower(def.get_or("patternUnits", "objectBoundingBox")) == "userspaceonuse";
  const bool box_content = trim_lower(def.get_or("patternContentUnits", "userSpaceOnUse")) == "objectboundingbox";
  const double bw = box.empty() ? 0 : box.x1 - box.x0;
  const double bh = box.empty() ? 0 : box.y1 - box.y0;
  const double bl = box.empty() ? 0 : box.x0;
  const double bt = box.empty() ? 0 : box.y0;
  Rect tile;  // x0, y0 and size in x1, y1
  if (user_tile) {
    using A = LengthAxis;
    tile = {gradient_coordinate(ctx, def, true, "x", A::x, 0), gradient_coordinate(ctx, def, true, "y", A::y, 0),
            gradient_coordinate(ctx, def, true, "width", A::x, 0), gradient_coordinate(ctx, def, true, "height", A::y, 0)};
  } else {
    tile = {bl + number_or_percent(def, "x", 0) * bw, bt + number_or_percent(def, "y", 0) * bh,
            number_or_percent(def, "width", 0) * bw, number_or_percent(def, "height", 0) * bh};
  }
  const double tw = tile.x1;
  const double th = tile.y1;
  if (!(tw > 0) || !(th > 0)) return nullptr;
  const Mat3 pattern_transform = parse_transform(def.get_or("patternTransform", ""));

  Mat3 content_matrix;
  ViewBox vb;
  auto vb_text = def.get("viewBox");
  const std::vector<double> vbn = vb_text ? parseNumberList(*vb_text) : std::vector<double>{};
  if (vbn.size() == 4 && vbn[2] > 0 && vbn[3] > 0) {
    vb = {vbn[0], vbn[1], vbn[2], vbn[3]};
    const AspectRatio ar = parseAspectRatio(def.get_or("preserveAspectRatio", ""));
    content_matrix = Mat3::translate(tile.x0, tile.y0) * view_box_matrix(tw, th, vb, ar);
  } else if (box_content) {
    content_matrix = Mat3::translate(tile.x0, tile.y0) * Mat3::scale(bw > 0 ? bw : 1, bh > 0 ? bh : 1);
  } else {
    // The content's origin is the tile's corner.
    content_matrix = Mat3::translate(tile.x0, tile.y0);
  }

  // Raster size: the tile's size on the device.
  const Mat3 to_device = current_matrix(ctx.canvas) * pattern_transform;
  double sx = std::hypot(to_device.a, to_device.b);
  double sy = std::hypot(to_device.c, to_device.d);
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return nullptr;
  const double area = tw * sx * th * sy;
  if (area > kMaxTilePixels) {
    const double shrink = std::sqrt(kMaxTilePixels / area);
    sx *= shrink;
    sy *= shrink;
  }
  // Whole pixels, rounded down as other SVG renderers round a tile: rounded
  // up, every square of a tiled fill landed a fraction of a pixel off theirs.
  const int pw = std::clamp(static_cast<int>(std::floor(tw * sx + 1e-9)), 1, kMaxTileSide);
  const int ph = std::clamp(static_cast<int>(std::floor(th * sy + 1e-9)), 1, kMaxTileSide);
  const Mat3 tile_to_pixels = Mat3::scale(pw / tw, ph / th) * Mat3::translate(-tile.x0, -tile.y0);

  // On a vector target the tile stays vector: recorded, it becomes a tiling
  // pattern of the output, at the device's resolution whatever it prints at.
  ImageRef raster;
  if (ctx.pixel_scale(ctx.canvas) != 1) {
    const cairo_rectangle_t extents{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    raster = adopt_surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
  } else {
    raster = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
  }
  if (!raster) return nullptr;
  cairo::Context tile_canvas(cairo_create(raster.get()));
  cairo_t* tcr = tile_canvas.get();
  cairo_set_antialias(tcr, ctx.antialias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  const cairo_matrix_t m = to_cairo_matrix(tile_to_pixels * content_matrix);
  cairo_set_matrix(tcr, &m);
  if (opacity < 1) cairo_push_group(tcr);
  {
    Ctx tile_ctx = ctx;
    tile_ctx.canvas = tcr;
    tile_ctx.isolate_ids = nullptr;
    tile_ctx.isolate_mode = 0;
    tile_ctx.windows = nullptr;
    tile_ctx.referenced = true;
    tile_ctx.recoloring = ctx.recoloring;
    ctx.frame->active_patterns.insert(content);
    const ComputedStyle initial;
    for (const Node& child : content->children) {
      if (child.type == NodeType::element) drawNode(tile_ctx, child, initial, Mat3{}, 0);
    }
    ctx.frame->active_patterns.erase(content);
  }
  if (opacity < 1) {
    cairo_pop_group_to_source(tcr);
    cairo_paint_with_alpha(tcr, std::clamp(opacity, 0.0, 1.0));
  }
  tile_canvas.reset();

  // Pattern pixels map to user space through the tile and the pattern transform.
  const std::optional<Mat3> pixels_to_tile = inverse_of(tile_to_pixels);
  if (!pixels_to_tile) return nullptr;
  cairo_pattern_t* p = cairo_pattern_create_for_surface(raster.get());
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
  return with_matrix(p, pattern_transform * *pixels_to_tile);
}

void set_solid(cairo_t* cr, std::uint32_t c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                        (c >> 24) / 255.0);
}

bool is_paint_server(const Node& node) {
  return node.kind == ElementKind::linear_gradient || node.kind == ElementKind::radial_gradient ||
         node.kind == ElementKind::pattern || node.kind == ElementKind::meshgradient;
}

}  // namespace

std::uint32_t applyRecolor(const Ctx& ctx, std::uint32_t color) {
  if (!ctx.recoloring || ctx.recolor_fn == nullptr || !*ctx.recolor_fn) return color;
  const std::uint32_t mapped = (*ctx.recolor_fn)(color);
  return (color & 0xFF000000u) | (mapped & 0x00FFFFFFu);
}

bool is_gradient_ref(const Ctx& ctx, const std::string& id) {
  if (id.empty()) return false;
  const Node* node = ctx.lookup(id);
  return node != nullptr &&
         (node->kind == ElementKind::linear_gradient || node->kind == ElementKind::radial_gradient);
}

bool setPaint(Ctx& ctx, const PaintSpec& paint, const Rect& object_box, double folded_opacity) {
  cairo_t* cr = ctx.canvas;
  const double opacity = std::clamp(paint.opacity, 0.0, 1.0);
  if (paint.ref == nullptr || paint.ref->empty()) {
    set_solid(cr, applyRecolor(ctx, scale_alpha(paint.color, opacity)));
    return true;
  }
  const Node* server = ctx.lookup(*paint.ref);
  const std::uint32_t fallback = scale_alpha(paint.color, folded_opacity * opacity);
  if (server == nullptr || !is_paint_server(*server)) {
    if (!paint.stroke) ctx.note("paint-unresolved");
    set_solid(cr, fallback);
    return true;
  }
  cairo::Pattern shader;
  if (server->kind == ElementKind::meshgradient) {
    // Cairo's mesh patterns draw the patches exactly at any scale, in every
    // band, without a raster per band; the raster serves previews.
    shader.reset(mesh_pattern(*server, object_box, folded_opacity * opacity, true));
    if (shader == nullptr) {
      ctx.note("mesh");
      return false;
    }
    ++ctx.result->meshes;
  } else if (server->kind == ElementKind::pattern) {
    shader.reset(patternShader(ctx, *server, object_box, opacity));
    if (shader) ++ctx.result->patterns;
  } else {
    shader.reset(gradientShader(ctx, *server, object_box, folded_opacity * opacity, paint.stroke));
    if (shader) ++ctx.result->gradients;
  }
  if (shader == nullptr) {
    set_solid(cr, fallback);
    return true;
  }
  cairo_set_source(cr, shader.get());
  return true;
}

cairo_pattern_t* textGradientShader(Ctx& ctx, std::string_view id, double opacity) {
  if (id.empty()) return nullptr;
  const Node* node = ctx.lookup(id);
  if (node != nullptr && (node->kind == ElementKind::linear_gradient || node->kind == ElementKind::radial_gradient)) {
    if (ctx.object_box == nullptr || ctx.object_box->empty()) return nullptr;
    return gradientShader(ctx, *node, *ctx.object_box, opacity, false);
  }
  ctx.note("text-gradient");
  return nullptr;
}

}  // namespace svgscene::renderer
