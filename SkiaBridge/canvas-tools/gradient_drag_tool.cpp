/*
 * Turns a press, drag and release into a change to an existing gradient or the making of a new
 * one. pointerDown finds the selected element and its gradient, then settles mode, handle and
 * units in the members; pointerDragged and pointerUp build a Space from those to turn the pointer
 * into gradient coordinates. For an existing gradient, editFor makes the change that is previewed
 * and then committed, while a new axis lives only in start_ and cur_ until the release. reset()
 * ends the gesture, and drawOverlay also shows handles between gestures.
 */
#include "SkiaBridge/canvas-tools/gradient_drag_tool.h"

#include <cmath>
#include <numbers>

#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::Node;

namespace {

// How near a handle a press grabs it (view points).
constexpr double kHandleReach = 9;

// The gradient an element is painted with: fill first, then stroke.
struct GradientLink {
  const Node* def = nullptr;
  int type = 0;  // 0 linear, 1 radial
  bool stroke = false;
};

// In "url(#a)" the hash is at 4 and the bracket at 6, so the id is the one character from 5. An
// empty id, an unknown one or another element such as a pattern moves the search on from fill to
// stroke.
GradientLink gradient_of(const Node& root, const Node& node) {
  for (const bool stroke : {false, true}) {
    const std::string paint = node.attr(stroke ? "stroke" : "fill");
    if (paint.rfind("url(", 0) != 0) continue;
    const std::size_t hash = paint.find('#');
    const std::size_t close = paint.find(')', hash == std::string::npos ? 0 : hash);
    if (hash == std::string::npos || close == std::string::npos || close <= hash + 1) continue;
    const Node* def = svgscene::find_element_by_id(root, std::string_view(paint).substr(hash + 1, close - hash - 1));
    if (!def) continue;
    const std::string_view tag = svgscene::local_name(def->tag);
    if (tag == "linearGradient") return {def, 0, stroke};
    if (tag == "radialGradient") return {def, 1, stroke};
  }
  return {};
}

// Missing, unreadable and non-finite values give the fallback, so no NaN or infinity reaches the
// geometry. Callers pass the SVG defaults as box fractions, such as 1 for x2.
double number_attr(const Node& def, const char* name, double fallback) {
  const std::string text = def.attr(name);
  double v = 0;
  if (text.empty() || !platform::parse_double_prefix(text.data(), text.data() + text.size(), &v) ||
      !std::isfinite(v)) {
    return fallback;
  }
  return v;
}

bool user_space(const Node& def) {
  return def.attr("gradientUnits") == "userSpaceOnUse" && def.attr("gradientTransform").empty();
}

bool is_shape(const Node& n) {
  const std::string_view t = svgscene::local_name(n.tag);
  return t == "path" || t == "rect" || t == "circle" || t == "ellipse" || t == "line" || t == "polyline" ||
         t == "polygon";
}

// Appends shape ids in document order, so several selected roots can fill one list. The depth cap
// keeps the recursion from exhausting the stack.
void shape_leaves(const Node& n, std::vector<std::uint64_t>& out, int depth) {
  if (n.type != svgscene::NodeType::element || depth > 256) return;
  if (is_shape(n)) out.push_back(n.id);
  for (const Node& c : n.children) shape_leaves(c, out, depth + 1);
}

// Keeps only a hex fill of three or six digits: "#3b82f6" passes, while "red", "none" or an
// eight-digit hex becomes mid grey.
std::string start_colour(const Node& n) {
  const std::string fill = n.attr("fill");
  const bool hex = (fill.size() == 4 || fill.size() == 7) && fill[0] == '#' &&
                   fill.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  return hex ? fill : "#808080";
}

// Scale 2 with a shift of (10, 20) has det 4 and gives scale 0.5 with a shift of (-5, -10). With a
// determinant near zero a default matrix comes back instead of huge or infinite entries.
svgscene::Mat3 inverse(const svgscene::Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (std::abs(det) < 1e-12) return {};
  return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
}

// b turns view points into device pixels: radius 5 at b = 2 is 10 pixels with a 3 pixel outline.
// The fill preserves the path for the stroke.
void disc(cairo_t* cr, svgscene::Point d, double radius, double b, double fr, double fg, double fb, double rr,
          double rg, double rb) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, d.x, d.y, radius * b, 0, 2 * std::numbers::pi);
  cairo_set_source_rgb(cr, fr, fg, fb);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, rr, rg, rb);
  cairo_set_line_width(cr, 1.5 * b);
  cairo_stroke(cr);
}

constexpr double kBlue[3] = {0x3B / 255.0, 0x82 / 255.0, 0xF6 / 255.0};

// Hollow marks the start of an axis (p1 or the centre), solid its end (p2 or the radius).
void handle(cairo_t* cr, svgscene::Point d, double b, bool solid) {
  if (solid) {
    disc(cr, d, 5, b, kBlue[0], kBlue[1], kBlue[2], 1, 1, 1);
  } else {
    disc(cr, d, 5, b, 1, 1, 1, kBlue[0], kBlue[1], kBlue[2]);
  }
}

void axis(cairo_t* cr, svgscene::Point a, svgscene::Point z, double b) {
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, z.x, z.y);
  cairo_set_source_rgb(cr, kBlue[0], kBlue[1], kBlue[2]);
  cairo_set_line_width(cr, 1.5 * b);
  cairo_stroke(cr);
}

}  // namespace

// Gradient coordinates and world points of one element: box fractions or
// the element's user space, both through its whole world matrix; plain
// world units across several shapes.
struct GradientTool::Space {
  bool user = false;
  svgscene::Mat3 world;
  svgscene::Mat3 inv;
  svgscene::Rect box;
  // A fraction is spread over the box before the matrix applies: with a box from x 10 to 30, g.x =
  // 0.25 gives local x 15.
  WexoPoint toWorld(WexoPoint g) const {
    svgscene::Point local{g.x, g.y};
    if (!user) local = {box.x0 + g.x * (box.x1 - box.x0), box.y0 + g.y * (box.y1 - box.y0)};
    const svgscene::Point w = world.apply(local);
    return {w.x, w.y};
  }
  // Undoes toWorld in reverse order. The division relies on space() having refused a box without
  // width or height.
  WexoPoint toGradient(WexoPoint w) const {
    const svgscene::Point local = inv.apply({w.x, w.y});
    if (user) return {local.x, local.y};
    return {(local.x - box.x0) / (box.x1 - box.x0), (local.y - box.y0) / (box.y1 - box.y0)};
  }
};

bool GradientTool::space(const svgscene::Scene& scene, std::uint64_t element, bool user, Space* out) const {
  const Node* node = scene.find(element);
  if (!node) return false;
  out->user = user;
  // Several targets share one axis in world units, so the element's own matrix and box play no
  // part.
  if (create_ && targets_.size() > 1) {
    *out = {true, {}, {}, {}};
    return true;
  }
  out->world = svgscene::world_transform(scene.root, element);
  out->inv = inverse(out->world);
  out->box = svgscene::path_bounds(svgscene::shape_path(*node));
  // User-space coordinates do not use the box, so a flat shape such as a horizontal line still
  // works here.
  if (user) return true;
  // A flat box spreads no gradient: its fractions would divide by zero.
  return !out->box.empty() && out->box.x1 - out->box.x0 > 1e-12 && out->box.y1 - out->box.y0 > 1e-12;
}

// Clears every member a gesture sets; a stale create_ with several targets_ would switch space()
// to world units in the next one.
void GradientTool::reset() {
  active_ = create_ = fresh_ = haveP1_ = moved_ = focal_ = user_ = convert_ = stroke_ = false;
  type_ = 0;
  elem_ = def_ = 0;
  key_.clear();
  startColour_.clear();
  start_ = p1_ = cur_ = {};
  targets_.clear();
}

bool GradientTool::pointerDown(const ToolPointer& pointer) {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  if (!canvas_.view.sceneShown() || !scene) return false;
  reset();
  const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
  std::uint64_t element = 0;
  for (std::uint64_t id : selected) {
    if (id != 0) {
      element = id;
      break;
    }
  }
  const Node* node = element ? scene->find(element) : nullptr;
  // The press is still taken, but active_ stays false, so the drag and release do nothing.
  if (!node) return true;
  elem_ = element;
  const GradientLink link = gradient_of(scene->root, *node);
  Space s;
  if (link.def) {
    user_ = user_space(*link.def);
    if (!space(*scene, elem_, user_, &s)) {
      canvas_.view.reportToolFailure("Gradient Tool", "The object has no width or height to spread its gradient across.");
      reset();
      return true;
    }
    // Handle distances are compared in world units: at 3 view points per unit the reach is 9 / 3 =
    // 3 units. A scale of zero or less counts as 1 to keep the division valid.
    const double perUnit = canvas_.view.viewPointsPerUnit() > 0 ? canvas_.view.viewPointsPerUnit() : 1;
    const double reach = kHandleReach / perUnit;
    const Node& d = *link.def;
    std::vector<std::pair<const char*, WexoPoint>> handles;
    if (link.type == 0) {
      handles = {{"p1", {number_attr(d, "x1", 0), number_attr(d, "y1", 0)}},
                 {"p2", {number_attr(d, "x2", 1), number_attr(d, "y2", 0)}}};
    } else {
      const double cx = number_attr(d, "cx", 0.5), cy = number_attr(d, "cy", 0.5);
      handles = {{"c", {cx, cy}},
                 {"r", {cx + number_attr(d, "r", 0.5), cy}},
                 {"f", {number_attr(d, "fx", cx), number_attr(d, "fy", cy)}}};
    }
    double best = reach;
    std::string hit;
    // The nearest handle within reach wins, and on equal distance the later one. Without fx and fy
    // the focus lies on the centre, so a press there takes f, which is drawn on top.
    for (const auto& [name, g] : handles) {
      const WexoPoint w = s.toWorld(g);
      const double dist = std::hypot(w.x - pointer.world.x, w.y - pointer.world.y);
      if (dist <= best) {
        best = dist;
        hit = name;
      }
    }
    active_ = true;
    def_ = d.id;
    type_ = link.type;
    stroke_ = link.stroke;
    key_ = !hit.empty() ? hit : link.type == 1 ? "c" : "p2";
    focal_ = !d.attr("fx").empty() || !d.attr("fy").empty();
    if (hit.empty()) {
      fresh_ = true;
      // A fresh axis on a box-unit gradient is drawn in user space. user_ and convert_ change
      // together so that the coordinates agree with the units editFor writes.
      if (link.type == 0 && !user_) user_ = convert_ = true;
    }
    cur_ = {number_attr(d, "x2", 1), number_attr(d, "y2", 0)};
    return true;
  }
  std::vector<std::uint64_t> leaves;
  for (std::uint64_t id : selected) {
    if (const Node* n = scene->find(id)) shape_leaves(*n, leaves, 0);
  }
  key_ = "p2";
  startColour_ = start_colour(*node);
  // With fewer than two shapes the axis is in box fractions of the selected element, otherwise in
  // world units with user_ set to match. create_ is still false here, so space() measures the
  // single element.
  if (leaves.size() < 2) {
    if (!space(*scene, elem_, false, &s)) {
      canvas_.view.reportToolFailure("Gradient Tool", "The object has no width or height to spread a gradient across.");
      reset();
      return true;
    }
    start_ = cur_ = s.toGradient(pointer.world);
  } else {
    targets_ = leaves;
    user_ = true;
    start_ = cur_ = pointer.world;
  }
  active_ = create_ = true;
  return true;
}

svgscene::GradientCoords GradientTool::editFor(const Node& d, WexoPoint g, bool shift) {
  svgscene::GradientCoords e;
  if (type_ == 1) {
    const double cx = number_attr(d, "cx", 0.5), cy = number_attr(d, "cy", 0.5);
    if (key_ == "c") {
      e.cx = g.x;
      e.cy = g.y;
      if (focal_) {
        // The focus keeps its offset from the centre: with cx 0.5 and fx 0.6, dragging the centre
        // to 0.7 puts fx at 0.8.
        e.fx = g.x - cx + number_attr(d, "fx", cx);
        e.fy = g.y - cy + number_attr(d, "fy", cy);
      }
    } else if (key_ == "r") {
      // The floor keeps the radius above zero when the pointer is on the centre.
      e.r = std::max(std::hypot(g.x - cx, g.y - cy), 0.001);
    } else {
      e.fx = g.x;
      e.fy = g.y;
    }
    return e;
  }
  if (fresh_) {
    // The first call fixes p1_ and later ones, the release included, keep it.
    if (!haveP1_) {
      p1_ = g;
      haveP1_ = true;
    }
    if (shift) g = constrained_to_45(p1_, g);
    e.x1 = p1_.x;
    e.y1 = p1_.y;
    e.x2 = g.x;
    e.y2 = g.y;
    // An old transform would also act on the new user-space coordinates, so it is cleared along
    // with the change of units.
    if (convert_) {
      e.gradient_units = "userSpaceOnUse";
      e.clear_transform = true;
    }
    return e;
  }
  if (key_ == "p1") {
    if (shift) g = constrained_to_45({number_attr(d, "x2", 1), number_attr(d, "y2", 0)}, g);
    e.x1 = g.x;
    e.y1 = g.y;
  } else {
    if (shift) g = constrained_to_45({number_attr(d, "x1", 0), number_attr(d, "y1", 0)}, g);
    e.x2 = g.x;
    e.y2 = g.y;
  }
  return e;
}

void GradientTool::pointerDragged(const ToolPointer& pointer) {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  Space s;
  if (!active_ || !scene || !space(*scene, elem_, user_, &s)) return;
  WexoPoint g = s.toGradient(pointer.world);
  // Only a new axis is constrained here; editFor does it for an existing linear gradient.
  if (create_ && pointer.shift) g = constrained_to_45(start_, g);
  cur_ = g;
  moved_ = true;
  if (create_) {
    canvas_.view.presentFromCache();
    return;
  }
  const Node* def = scene->find(def_);
  if (!def) return;
  canvas_.paths.gradientPreview(def_, editFor(*def, g, pointer.shift));
}

// The preview is dropped before any commit, and also when the press never moved. The end point
// comes from the release position, not from cur_.
void GradientTool::pointerUp(const ToolPointer& pointer) {
  if (!active_) return;
  canvas_.paths.dropGradientPreview();
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  Space s;
  if (moved_ && scene && scene->find(elem_) && space(*scene, elem_, user_, &s)) {
    WexoPoint g = s.toGradient(pointer.world);
    if (create_ && pointer.shift) g = constrained_to_45(start_, g);
    if (create_) {
      // A selected group with a single shape inside passes the group's own id, because targets_ is
      // filled only for two or more shapes.
      canvas_.paths.createGradient(targets_.size() > 1 ? targets_ : std::vector<std::uint64_t>{elem_}, startColour_, start_,
                             g);
    } else if (const Node* def = scene->find(def_)) {
      const svgscene::GradientCoords e = editFor(*def, g, pointer.shift);
      canvas_.paths.commitGradientCoords(def_, e, elem_, stroke_);
    }
  }
  reset();
  canvas_.view.renderNow();
}

bool GradientTool::cancel() {
  if (!active_) return true;
  canvas_.paths.dropGradientPreview();
  reset();
  return true;
}

void GradientTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  const svgscene::Scene* scene = canvas_.paths.masterScene();
  if (!scene) return;
  std::uint64_t element = elem_;
  if (!active_) {
    const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
    element = selected.empty() ? 0 : selected.front();
  }
  const Node* node = element ? scene->find(element) : nullptr;
  if (!node) return;
  const double b = canvas_.view.backingScale();
  // The camera is applied to points, not to the context, so handles and line widths keep their
  // size at every zoom.
  auto device = [&](WexoPoint w) {
    svgscene::Point d{w.x, w.y};
    cairo_matrix_transform_point(&camera, &d.x, &d.y);
    return d;
  };
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  Space s;
  if (create_) {
    if (moved_ && space(*scene, element, user_, &s)) {
      const svgscene::Point a = device(s.toWorld(start_)), z = device(s.toWorld(cur_));
      axis(cr, a, z, b);
      handle(cr, a, b, false);
      handle(cr, z, b, true);
    }
    cairo_restore(cr);
    return;
  }
  const GradientLink link = gradient_of(scene->root, *node);
  // user_ is cleared between gestures, so an idle overlay takes the units from the definition.
  if (!link.def || !space(*scene, element, active_ ? user_ : user_space(*link.def), &s)) {
    cairo_restore(cr);
    return;
  }
  const Node& d = *link.def;
  if (link.type == 0) {
    const svgscene::Point a = device(s.toWorld({number_attr(d, "x1", 0), number_attr(d, "y1", 0)}));
    const svgscene::Point z = device(s.toWorld({number_attr(d, "x2", 1), number_attr(d, "y2", 0)}));
    axis(cr, a, z, b);
    handle(cr, a, b, false);
    handle(cr, z, b, true);
  } else {
    const double cx = number_attr(d, "cx", 0.5), cy = number_attr(d, "cy", 0.5);
    const svgscene::Point c = device(s.toWorld({cx, cy}));
    const svgscene::Point r = device(s.toWorld({cx + number_attr(d, "r", 0.5), cy}));
    const svgscene::Point f = device(s.toWorld({number_attr(d, "fx", cx), number_attr(d, "fy", cy)}));
    const double dashes[2] = {4 * b, 3 * b};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_new_sub_path(cr);
    // The radius is the device distance between the two mapped handles, so the ring passes through
    // r; it is at least one pixel.
    cairo_arc(cr, c.x, c.y, std::max(std::hypot(r.x - c.x, r.y - c.y), 1.0), 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(cr, kBlue[0], kBlue[1], kBlue[2]);
    cairo_set_line_width(cr, 1.5 * b);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    axis(cr, c, r, b);
    handle(cr, c, b, false);
    handle(cr, r, b, true);
    disc(cr, f, 4, b, 0xF5 / 255.0, 0x9E / 255.0, 0x0B / 255.0, 1, 1, 1);
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
