// Shapes: fill, stroke (alignment, dashes, non-scaling width), markers, and
// the element-level effects shared with other drawings (opacity, clip path,
// filter).

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/canvas_layers.h"
#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/filters/filter_layer.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene::renderer {

namespace {

// Turns degrees into radians and back: marker angles are kept in radians, while Mat3::rotate is
// given degrees.
constexpr double kPi = 3.14159265358979323846;
// A squared length, so directions shorter than about 1e-9 units count as none. vertex_angle uses
// the same limit for the sum of two unit vectors.
constexpr double kLongEnough = 1e-18;

enum class StrokeAlign { center, inside, outside };

// A missing or unknown value means a centred stroke. The attribute is read from the element
// itself, not from the computed style, so a parent's value has no effect here.
StrokeAlign strokeAlign(const Node& element) {
  const std::string v = trim_lower(element.attr("data-wexo-stroke-align"));
  if (v == "inside") return StrokeAlign::inside;
  if (v == "outside") return StrokeAlign::outside;
  return StrokeAlign::center;
}

// An element without segments gives an outline with empty path data. drawShape takes that as the
// sign that there is nothing to draw and returns before it opens any layer or clip.
ShapeOutline make_outline(const Node& element, const LengthFrame& frame) {
  const PathData data = shape_path(element, frame);
  ShapeOutline outline;
  if (!data.segments.empty()) {
    outline.path = to_cairo_path(data, CAIRO_FILL_RULE_WINDING);
    outline.bounds = path_bounds(data);
  }
  return outline;
}

// Where the path has subpaths of no length, open or closed: Cairo gives
// them round caps but no square ones, which SVG draws there too.
std::vector<Point> zero_length_subpaths(const cairo_path_t& path) {
  std::vector<Point> out;
  int i = 0;
  while (i < path.num_data) {
    const int begin = i;
    // `drawn` tells a lone move from a real subpath: a move alone gets no cap, while a move
    // followed by a line to the same point, or by a close, does.
    bool drawn = false, zero_length = true, has_point = false;
    Point at;
    while (i < path.num_data) {
      const cairo_path_data_t& h = path.data[i];
      // The next move ends this subpath and is left for the outer loop. The test on `begin` lets
      // the subpath's own first move through, otherwise the outer loop would never advance.
      if (i > begin && h.header.type == CAIRO_PATH_MOVE_TO) break;
      // The header length is the step to the next element, so a length below 1 would keep the loop
      // in place for ever. The whole list is given up in that case.
      if (h.header.length < 1) return {};
      drawn = drawn || h.header.type != CAIRO_PATH_MOVE_TO;
      for (int k = 1; k < h.header.length && i + k < path.num_data; ++k) {
        const Point p{path.data[i + k].point.x, path.data[i + k].point.y};
        if (!has_point) at = p;
        has_point = true;
        zero_length = zero_length && p.x == at.x && p.y == at.y;
      }
      i += h.header.length;
    }
    if (drawn && zero_length && has_point) out.push_back(at);
  }
  return out;
}

// Cairo appends to whatever path is current, so the old one is dropped first. The cached outline
// carries no fill rule of the element's; it is set here for each drawing, and the inside clip in
// drawShape depends on it too.
void set_outline_path(cairo_t* cr, const ShapeOutline& outline, bool evenodd) {
  cairo_new_path(cr);
  const cairo_path_t view = outline.path.view();
  cairo_append_path(cr, &view);
  cairo_set_fill_rule(cr, evenodd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

// A direction counts when its squared length is above kLongEnough.
bool long_enough(double dx, double dy) { return dx * dx + dy * dy > kLongEnough; }

// A corner where a marker may stand. `in` is the direction of the segment arriving there and `out`
// that of the one leaving, both in radians; each counts only when its flag is set.
struct MarkerVertex {
  Point point;
  double in = 0;
  double out = 0;
  bool has_in = false;
  bool has_out = false;
};

// The first direction among the candidates that is long enough, else (1, 0).
double first_angle(std::initializer_list<Point> candidates) {
  for (const Point& d : candidates) {
    if (long_enough(d.x, d.y)) return std::atan2(d.y, d.x);
  }
  return 0;
}

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// Walks the segments once and appends a vertex at each segment's end. A vertex learns its incoming
// direction when it is appended and its outgoing one from the segment that follows, so the last
// vertex of an open path keeps has_out false.
std::vector<MarkerVertex> marker_vertices(const PathData& path) {
  std::vector<MarkerVertex> v;
  Point current{0, 0};
  Point start{0, 0};
  auto set_out = [&](double angle) {
    // The first outgoing direction stays; a later call for the same vertex changes nothing. With
    // no vertex yet there is nothing to complete.
    if (!v.empty() && !v.back().has_out) {
      v.back().out = angle;
      v.back().has_out = true;
    }
  };
  auto append = [&](Point p, double in) { v.push_back({p, in, 0, true, false}); };
  for (const PathSegment& s : path.segments) {
    switch (s.kind) {
      case SegmentKind::move:
        // A move starts with no direction at all. The flags matter here: an angle of 0 would
        // otherwise read as pointing right and pull the average in vertex_angle.
        v.push_back({s.p0, 0, 0, false, false});
        current = start = s.p0;
        break;
      case SegmentKind::line: {
        const double a = std::atan2(s.p0.y - current.y, s.p0.x - current.x);
        set_out(a);
        append(s.p0, a);
        current = s.p0;
        break;
      }
      case SegmentKind::quad: {
        // The tangent at the start of a curve points to its first control point. When that point
        // lies on the start, the next point along decides, down to the end point. The arriving
        // tangent is found the same way from the other end.
        set_out(first_angle({sub(s.p0, current), sub(s.p1, current)}));
        append(s.p1, first_angle({sub(s.p1, s.p0), sub(s.p1, current)}));
        current = s.p1;
        break;
      }
      case SegmentKind::cubic: {
        set_out(first_angle({sub(s.p0, current), sub(s.p1, current), sub(s.p2, current)}));
        append(s.p2, first_angle({sub(s.p2, s.p1), sub(s.p2, s.p0), sub(s.p2, current)}));
        current = s.p2;
        break;
      }
      case SegmentKind::arc: {
        const std::vector<Cubic> cubics = arc_to_cubics(current, s);
        // An arc that yields no curves is treated as a straight line to its end point, for
        // direction only. Otherwise the first and last curves give the tangents.
        if (cubics.empty()) {
          const double a = first_angle({sub(s.p0, current)});
          set_out(a);
          append(s.p0, a);
        } else {
          const Cubic& f = cubics.front();
          const Cubic& l = cubics.back();
          set_out(first_angle({sub(f.c1, f.start), sub(f.c2, f.start), sub(f.end, f.start)}));
          // The vertex takes the arc's own end point rather than the end of the last curve, so
          // rounding in the conversion does not shift the marker.
          append(s.p0, first_angle({sub(l.end, l.c2), sub(l.end, l.c1), sub(l.end, l.start)}));
        }
        current = s.p0;
        break;
      }
      case SegmentKind::close:
        // A close adds a vertex only when it draws a line back to the start. If the path has
        // already returned there, a further vertex would put a second marker on the same spot.
        if (long_enough(start.x - current.x, start.y - current.y)) {
          const double a = std::atan2(start.y - current.y, start.x - current.x);
          set_out(a);
          append(start, a);
        }
        current = start;
        break;
    }
  }
  return v;
}

// An angle with an optional unit (deg, rad, grad, turn), in degrees.
double angle_in_degrees(std::string_view text) {
  double v = 0;
  std::size_t used = 0;
  // Text without a leading number, such as an absent orient attribute, gives 0, which leaves the
  // marker unrotated.
  if (!parse_leading_number(text, &v, &used)) return 0;
  const std::string unit = trim_lower(text.substr(used));
  if (unit == "rad") return v * 180 / kPi;
  // A right angle is 100 grad, so "100grad" gives 90; in the next unit "0.25turn" gives 90 as
  // well.
  if (unit == "grad") return v * 0.9;
  if (unit == "turn") return v * 360;
  // Degrees are the case for "deg", for no unit and for a unit that is not known.
  return v;
}

// Halves the corner by adding the two directions as unit vectors, which avoids the jump at half a
// turn. In at 170 and out at -170 degrees give 180, where averaging the numbers would give 0. In
// at 0 and out at 90 give 45.
double vertex_angle(const MarkerVertex& v) {
  if (v.has_in && v.has_out) {
    const double x = std::cos(v.in) + std::cos(v.out);
    const double y = std::sin(v.in) + std::sin(v.out);
    // Opposite directions cancel out and have no middle, as where a path turns straight back; the
    // incoming one is used.
    if (x * x + y * y < kLongEnough) return v.in;
    return std::atan2(y, x);
  }
  if (v.has_in) return v.in;
  if (v.has_out) return v.out;
  return 0;
}

void draw_marker(Ctx& ctx, const Node& marker, const MarkerVertex& vertex, bool first, const ComputedStyle& shape_style) {
  const double stroke_width = shape_style.stroke_width;
  const std::string orient = trim_lower(marker.attr("orient"));
  double angle = 0;
  if (orient == "auto" || orient == "auto-start-reverse") {
    angle = vertex_angle(vertex);
    // Only the marker on the first vertex is turned by half a turn, so one arrowhead can point
    // outwards at both ends of a line.
    if (orient == "auto-start-reverse" && first) angle += kPi;
  } else {
    angle = angle_in_degrees(orient) * kPi / 180;
  }
  const double mw = marker.num_attr("markerWidth", 3);
  const double mh = marker.num_attr("markerHeight", 3);
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes. It
  // also comes before cairo_save, so there is nothing to restore.
  if (!(mw > 0) || !(mh > 0)) return;
  const bool user_units = trim_lower(marker.attr("markerUnits")) == "userspaceonuse";
  const double ref_x = marker.num_attr("refX", 0);
  const double ref_y = marker.num_attr("refY", 0);
  const std::string overflow = trim_lower(property_of(marker, "overflow").value_or(""));
  // Clipping is the default: a marker without an overflow property is cut to its own box.
  const bool clip = overflow != "visible" && overflow != "auto";
  ViewBox vb;
  const bool has_vb = read_view_box(marker, &vb);
  double sx = 1, sy = 1, tx = 0, ty = 0;
  double rx = ref_x, ry = ref_y;
  if (has_vb) {
    const AspectRatio ar = parseAspectRatio(marker.attr("preserveAspectRatio"));
    fit_scale(mw, mh, vb.width, vb.height, ar, &sx, &sy);
    tx = (mw - vb.width * sx) * ar.alignX;
    ty = (mh - vb.height * sy) * ar.alignY;
    // The reference point is given in view box units but is subtracted before the view box
    // transform, so it is converted to marker units first. With a 3 by 3 marker, a view box of 0 0
    // 10 10 and refX 5, sx is 0.3 and rx is 1.5.
    rx = sx * (ref_x - vb.x) + tx;
    ry = sy * (ref_y - vb.y) + ty;
  }
  cairo_t* cr = ctx.canvas;
  cairo_save(cr);
  // A marker scaled by a stroke width of 0 draws nothing.
  const double scale = user_units ? 1 : stroke_width;
  if (!transform_canvas(cr, Mat3::translate(vertex.point.x, vertex.point.y) * Mat3::rotate(angle * 180 / kPi) *
                                Mat3::scale(scale, scale) * Mat3::translate(-rx, -ry))) {
    cairo_restore(cr);
    return;
  }
  // The clip is set before the view box transform because its rectangle is in marker units, 0 to
  // markerWidth and markerHeight. After the transform it would be scaled a second time.
  if (clip) clip_rect(cr, {0, 0, mw, mh}, false);
  if (has_vb && !transform_canvas(cr, Mat3::translate(tx, ty) * Mat3::scale(sx, sy) * Mat3::translate(-vb.x, -vb.y))) {
    cairo_restore(cr);
    return;
  }
  // Drawing the content works on a copy of the context, so fields changed for it do not carry over
  // to the shape. Counters still add up, since `result` is a shared pointer.
  Ctx marker_ctx = ctx;
  // The content starts from a fresh style, not from that of the shape using the marker. What
  // set_context_paint takes over is the exception.
  ComputedStyle initial;
  set_context_paint(initial, shape_style);
  {
    WholeContent whole(marker_ctx);
    for (const Node& child : marker.children) {
      if (child.type == NodeType::element) drawNode(marker_ctx, child, initial, Mat3{}, 0);
    }
  }
  cairo_restore(cr);
}

// The first vertex takes the start marker, the last the end marker and those between the mid
// marker, counted over the whole path and not per subpath.
void draw_markers(Ctx& ctx, const Node& element, const ComputedStyle& style) {
  const Node* start = findMarker(ctx, style.marker_start);
  const Node* mid = findMarker(ctx, style.marker_mid);
  const Node* end = findMarker(ctx, style.marker_end);
  if (!start && !mid && !end) return;
  const std::vector<MarkerVertex> vertices = marker_vertices(shape_path(element));
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Node* marker = i == 0 ? start : (i == n - 1 ? end : mid);
    if (marker == nullptr) continue;
    // Counted before the recursion test, so a marker that is held back because it is already being
    // drawn still shows in the result.
    ++ctx.result->markers;
    // A marker whose content reaches the marker again draws nothing there.
    if (ctx.frame->active_markers.count(marker) > 0) continue;
    ctx.frame->active_markers.insert(marker);
    draw_marker(ctx, *marker, vertices[i], i == 0, style);
    // The marker must leave the set once drawn, or the next vertex using the same one would be
    // taken for a recursion and stay empty.
    ctx.frame->active_markers.erase(marker);
  }
}

enum class PaintLayer { fill, stroke, markers };

// "paint-order": the layers named first, in their order, then the others in
// the normal order; anything unreadable is the normal order.
std::array<PaintLayer, 3> paint_order(const Node& element) {
  std::array<PaintLayer, 3> order{PaintLayer::fill, PaintLayer::stroke, PaintLayer::markers};
  const std::optional<std::string> value = property_of(element, "paint-order");
  if (!value) return order;
  const std::string text = trim_lower(*value);
  if (text.empty() || text == "normal") return order;
  std::array<PaintLayer, 3> named{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    std::size_t e = i;
    while (e < text.size() && !is_ascii_space(text[e])) ++e;
    const std::string_view word(text.data() + i, e - i);
    i = e;
    if (word.empty()) continue;
    PaintLayer layer;
    if (word == "fill") {
      layer = PaintLayer::fill;
    } else if (word == "stroke") {
      layer = PaintLayer::stroke;
    } else if (word == "markers") {
      layer = PaintLayer::markers;
    } else {
      return order;
    }
    // A repeated name, or a fourth word, makes the value unreadable. The search stops at `count`
    // because the unused places of `named` already hold a valid layer value.
    if (count == 3 || std::find(named.begin(), named.begin() + count, layer) != named.begin() + count) return order;
    named[count++] = layer;
  }
  for (PaintLayer layer : order) {
    // Fills up with the layers not named, in normal order: "markers" alone becomes markers, fill,
    // stroke.
    if (std::find(named.begin(), named.begin() + count, layer) == named.begin() + count) named[count++] = layer;
  }
  return named;
}

// `k` is the factor from non_scaling_factor and applies to width, dashes and offset alike, so a
// dash pattern keeps its proportion to the line.
void set_stroke_style(Ctx& ctx, const ComputedStyle& style, double k, bool aligned) {
  cairo_t* cr = ctx.canvas;
  // An aligned stroke is drawn twice as wide because the caller removes the half on the wrong side
  // of the outline. A width of 4 is stroked at 8 and leaves 4.
  cairo_set_line_width(cr, k * style.stroke_width * (aligned ? 2 : 1));
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
  // The style's numbers index the tables above, so they are clamped to 0 to 2 to stay inside them.
  cairo_set_line_cap(cr, kCaps[std::clamp(style.stroke_linecap, 0, 2)]);
  cairo_set_line_join(cr, kJoins[std::clamp(style.stroke_linejoin, 0, 2)]);
  cairo_set_miter_limit(cr, style.stroke_miterlimit);
  if (style.stroke_dasharray.empty()) {
    cairo_set_dash(cr, nullptr, 0, 0);
  } else {
    std::vector<double> dashes;
    dashes.reserve(style.stroke_dasharray.size());
    for (float d : style.stroke_dasharray) dashes.push_back(k * d);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), k * style.stroke_dashoffset);
  }
}

}  // namespace

// Entries are never erased during a frame, and map nodes do not move, so the
// reference stays valid after the lock is released.
const ShapeOutline& outline_of(Ctx& ctx, const Node& element, const ComputedStyle& style, ShapeOutline& scratch) {
  const LengthFrame frame = length_frame(ctx, style);
  // Nodes with id 0 cannot be told apart in a cache keyed by id, so their outline goes into the
  // caller's scratch object. The returned reference then lives only as long as that object.
  if (element.id == 0) {
    scratch = make_outline(element, frame);
    return scratch;
  }
  // Without a lock the cache is used by this thread alone, so lookup and insertion need no
  // guarding.
  if (ctx.cache_lock == nullptr) {
    auto it = ctx.path_cache->find(element.id);
    if (it != ctx.path_cache->end()) return it->second;
    return ctx.path_cache->emplace(element.id, make_outline(element, frame)).first->second;
  }
  {
    std::lock_guard<std::mutex> lock(*ctx.cache_lock);
    auto it = ctx.path_cache->find(element.id);
    if (it != ctx.path_cache->end()) return it->second;
  }
  // Built outside the lock; when another band got there first, its entry wins.
  ShapeOutline outline = make_outline(element, frame);
  std::lock_guard<std::mutex> lock(*ctx.cache_lock);
  return ctx.path_cache->emplace(element.id, std::move(outline)).first->second;
}

LengthFrame length_frame(const Ctx& ctx, const ComputedStyle& style) {
  return {ctx.viewport_width, ctx.viewport_height, style.font_size};
}

bool has_marker_kind(const Node& element) {
  return element.kind == ElementKind::path || element.kind == ElementKind::line ||
         element.kind == ElementKind::polyline || element.kind == ElementKind::polygon;
}


double opacityOf(const Node& element) {
  const std::optional<std::string> v = property_of(element, "opacity");
  if (!v) return 1;
  return opacity_value(*v, 1);
}

bool hasNonScalingStroke(const Node& element) {
  if (const Attr* style = element.find_attr("style");
      style != nullptr && style->value.find("vector-effect") != std::string::npos) {
    // The text search is a cheap test that spares most elements the parsing of their style. A
    // declaration found there wins over the attribute; if the name only occurs in some other part
    // of the text, the attribute still decides.
    const StyleDecls decls = element_decls(element);
    if (auto it = decls.find("vector-effect"); it != decls.end()) {
      return ascii_lower(it->second).find("non-scaling-stroke") != std::string::npos;
    }
  }
  return ascii_lower(element.attr("vector-effect")).find("non-scaling-stroke") != std::string::npos;
}

double non_scaling_factor(const Ctx& ctx, const Node& element, const Mat3& world) {
  if (!hasNonScalingStroke(element)) return 1;
  // The root of the determinant is the mean scale of the transform. At a scale of 4 with
  // screen_unit 1, k is 0.25, so a width of 2 becomes 0.5 units and shows as 2 pixels. The floor
  // of 1e-12 avoids dividing by zero for a flattened transform.
  const double k = ctx.screen_unit / std::sqrt(std::max(std::fabs(world.a * world.d - world.c * world.b), 1e-12));
  return std::isfinite(k) && k > 0 ? k : 1;
}

// True means that a filter layer is open and end_filter must follow. Quality 0 leaves filters out,
// and a reference that leads to no filter element is noted while the element is drawn unfiltered.
bool applyFilter(Ctx& ctx, const Node& element, const Rect& object_box) {
  if (ctx.quality == 0) return false;
  const std::string value = trim(property_of(element, "filter").value_or(""));
  if (value.empty() || ascii_lower(value) == "none") return false;
  const Node* filter = ctx.lookup(parsePaint(value).ref);
  if (filter == nullptr || filter->kind != ElementKind::filter) {
    ctx.note("filter-unresolved");
    return false;
  }
  return begin_filter_layer(ctx, *filter, object_box);
}

void end_filter(Ctx& ctx) { end_filter_layer(ctx); }

// True means that the canvas state was saved and the caller owes one cairo_restore. On the false
// paths nothing has been saved, so a restore there would undo someone else's state.
bool apply_element_clip(Ctx& ctx, const Node& element, const Rect& object_box) {
  const std::string value = trim(property_of(element, "clip-path").value_or(""));
  if (value.empty() || ascii_lower(value) == "none") return false;
  const Node* clip = ctx.lookup(parsePaint(value).ref);
  if (clip == nullptr || clip->kind != ElementKind::clip_path) return false;
  cairo_save(ctx.canvas);
  applyClipPath(ctx, *clip, object_box);
  ++ctx.result->clips;
  return true;
}

const Node* findMarker(const Ctx& ctx, std::string_view id) {
  if (id.empty()) return nullptr;
  const Node* node = ctx.lookup(id);
  return node != nullptr && has_local_name(*node, "marker") ? node : nullptr;
}

void drawShape(Ctx& ctx, const Node& element, const ComputedStyle& given, const Mat3& world) {
  // A percentage stroke width, dash or dash offset measures the viewport
  // this shape is in.
  std::optional<ComputedStyle> resolved;
  // The style is copied only when some value needs the viewport; other shapes use the given one
  // directly. In a viewport of 300 by 400 one percent is sqrt((300² + 400²) / 2) / 100, about
  // 3.54, so a stroke width of 2% becomes about 7.07.
  if (given.stroke_width_percent || !given.stroke_dash_percent.empty() || given.stroke_dashoffset_percent) {
    resolved = given;
    const double diagonal =
        std::sqrt((ctx.viewport_width * ctx.viewport_width + ctx.viewport_height * ctx.viewport_height) / 2) / 100;
    if (given.stroke_width_percent) resolved->stroke_width = given.stroke_width * diagonal;
    resolved->stroke_width_percent = false;
    for (std::size_t i = 0; i < given.stroke_dash_percent.size() && i < resolved->stroke_dasharray.size(); ++i) {
      // Dash entries are marked one by one, so a list can mix percentages with plain lengths.
      if (given.stroke_dash_percent[i] != 0) {
        resolved->stroke_dasharray[i] = static_cast<float>(given.stroke_dasharray[i] * diagonal);
      }
    }
    resolved->stroke_dash_percent.clear();
    if (given.stroke_dashoffset_percent) resolved->stroke_dashoffset = given.stroke_dashoffset * diagonal;
    resolved->stroke_dashoffset_percent = false;
  }
  const ComputedStyle& style = resolved ? *resolved : given;
  ShapeOutline scratch;
  const ShapeOutline& outline = outline_of(ctx, element, style, scratch);
  if (outline.path.data.empty()) return;
  const Rect& box = outline.bounds;
  const StrokeAlign align = strokeAlign(element);
  const double k = non_scaling_factor(ctx, element, world);
  // Returning here, before the clip is applied, leaves no saved state behind.
  if (!style.visible) return;
  cairo_t* cr = ctx.canvas;

  const bool clipped = apply_element_clip(ctx, element, box);
  const bool has_stroke = !style.stroke_none && style.stroke_width > 0;
  const bool markers = has_marker_kind(element) &&
                       (!style.marker_start.empty() || !style.marker_mid.empty() || !style.marker_end.empty());
  // Inside a knockout the element's own opacity is not applied here.
  double op = ctx.in_knockout ? 1 : opacityOf(element);
  double folded = 1;
  bool layered = false;
  if (ctx.vector_output && op < 1 &&
      ((!style.fill_none && is_gradient_ref(ctx, style.fill_ref) && !has_stroke) ||
       (style.fill_none && has_stroke && is_gradient_ref(ctx, style.stroke_ref)))) {
    // With just one of fill and stroke painted by a gradient, the two cannot overlap, so the
    // opacity can go into the paint itself and no layer is needed.
    folded = op;
  } else if (op < 1 && !ctx.outline_mode) {
    // Markers and filters may draw anywhere; otherwise the layer only needs
    // the shape and its stroke.
    const double margin = has_stroke ? k * style.stroke_width * std::max(style.stroke_miterlimit, 2.0) + 2 : 2;
    const Rect bounds{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
    begin_layer(cr, markers || effect_present(element, "filter") ? nullptr : &bounds);
    layered = true;
    ++ctx.result->layers;
  }

  if (ctx.outline_mode) {
    set_outline_path(cr, outline, style.fill_evenodd);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, ctx.outline_width);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
    // Outline mode opens no layer and leaves before the mask and filter begin, so the clip is all
    // there is to undo.
    if (clipped) cairo_restore(cr);
    ++ctx.result->shapes;
    return;
  }

  // The filter works on the element itself; the mask, clip and opacity on
  // what it gives.
  const MaskState mask = beginMask(ctx, element, box);
  const bool filtered = applyFilter(ctx, element, box);
  cr = ctx.canvas;  // a filter draws the element on a surface of its own

  // The outline stays on the canvas from fill to stroke; markers replace it.
  bool path_set = false;
  auto fill = [&] {
    if (style.fill_none) return;
    if (!path_set) set_outline_path(cr, outline, style.fill_evenodd);
    path_set = true;
    // setPaint may report that there is nothing to paint with. The path stays set either way,
    // since the stroke can still use it.
    if (setPaint(ctx, {false, style.fill_color, &style.fill_ref, style.fill_opacity}, box, folded)) {
      cairo_fill_preserve(cr);
    }
  };
  auto stroke = [&] {
    if (!has_stroke) return;
    if (!path_set) set_outline_path(cr, outline, style.fill_evenodd);
    path_set = true;
    const bool aligned = align != StrokeAlign::center;
    set_stroke_style(ctx, style, k, aligned);
    if (hasNonScalingStroke(element)) ++ctx.result->non_scaling_strokes;
    if (align == StrokeAlign::inside) {
      ++ctx.result->aligned_strokes;
      cairo_save(cr);
      // The fill area becomes the clip, which cuts off the outer half of the doubled stroke. The
      // path is not part of Cairo's saved state, so it survives the restore and later layers can
      // reuse it.
      cairo_clip_preserve(cr);
      if (setPaint(ctx, {true, style.stroke_color, &style.stroke_ref, style.stroke_opacity}, box, folded)) {
        cairo_stroke_preserve(cr);
      }
      cairo_restore(cr);
    } else if (align == StrokeAlign::outside) {
      ++ctx.result->aligned_strokes;
      // The group keeps the erasing away from what lies below: the doubled stroke is drawn alone,
      // its inner half is removed with DEST_OUT, and only the remainder is painted on the canvas.
      // Without it the shape's own fill would be erased too. Popping the group also brings the
      // operator back.
      cairo_push_group(cr);
      if (setPaint(ctx, {true, style.stroke_color, &style.stroke_ref, style.stroke_opacity}, box, folded)) {
        cairo_stroke_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill_preserve(cr);
      }
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
    } else if (setPaint(ctx, {true, style.stroke_color, &style.stroke_ref, style.stroke_opacity}, box, folded)) {
      cairo_stroke_preserve(cr);
      // Square caps of subpaths without length: squares along the user
      // space's axes, one line width wide.
      const std::vector<Point> points =
          style.stroke_linecap == 2 ? zero_length_subpaths(outline.path.view()) : std::vector<Point>{};
      if (!points.empty()) {
        const double w = k * style.stroke_width;
        cairo_new_path(cr);
        // The stroke's paint is still the source, so the squares match the line. A point at (10,
        // 10) with width 4 gives a square from (8, 8) to (12, 12).
        for (const Point& p : points) cairo_rectangle(cr, p.x - w / 2, p.y - w / 2, w, w);
        cairo_fill(cr);
        // The squares have replaced the outline and filling them cleared the path, so a fill that
        // comes later must set the outline again.
        path_set = false;
      }
    }
  };
  for (const PaintLayer layer : paint_order(element)) {
    switch (layer) {
      case PaintLayer::fill: fill(); break;
      case PaintLayer::stroke: stroke(); break;
      case PaintLayer::markers:
        if (!markers) break;
        cairo_new_path(cr);
        path_set = false;
        draw_markers(ctx, element, style);
        break;
    }
  }
  cairo_new_path(cr);

  // Closing runs in the reverse order of opening: filter, mask, opacity layer, clip. Each step
  // expects the canvas that was current when its partner began, which is why `cr` is read again
  // before the layer ends.
  if (filtered) end_filter(ctx);
  endMask(ctx, mask);
  cr = ctx.canvas;
  // The opacity is rounded to a step of 1/255: 0.5 becomes 128/255, about 0.502.
  if (layered) end_layer_alpha(cr, std::round(op * 255) / 255);
  if (clipped) cairo_restore(cr);
  ++ctx.result->shapes;
}

}  // namespace svgscene::renderer
