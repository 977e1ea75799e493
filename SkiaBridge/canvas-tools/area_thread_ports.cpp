/*
 * Works out which selected area texts need ports, draws them, and turns presses into threaded
 * frames. ports() caches its list, and both drawing and hit testing read it. Loading is a small
 * state machine over from_, dragging_ and moved_: a press on an overflow square sets from_, the
 * next press either links to a frame or starts a drag, and the release of that drag makes the new
 * frame. exit() returns to the idle state, and threaded() brings cache, selection and window up to
 * date after a successful link.
 */
#include "SkiaBridge/canvas-tools/area_thread_ports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"

namespace skiabridge {

namespace {

// These three are in view points. The square reaches 6 points from its centre to each side, so a
// hit radius of 7 accepts presses up to one point outside it.
constexpr double kPortViewSize = 12;
constexpr double kHitViewRadius = 7;
constexpr double kDragViewSlop = 4;

bool is_text(const svgscene::Node* node) {
  return node != nullptr && node->type == svgscene::NodeType::element && svgscene::local_name(node->tag) == "text";
}

bool is_area_text(const svgscene::Node* node) { return is_text(node) && node->find_attr("data-wexo-area") != nullptr; }

std::string reference_id(std::string value) {
  if (!value.empty() && value.front() == '#') value.erase(0, 1);
  return value;
}

double number_attr(const svgscene::Node& node, std::string_view name) {
  double v = 0;
  const svgscene::Attr* attr = node.find_attr(name);
  if (attr == nullptr || !svgscene::parse_leading_number(attr->value, &v) || !std::isfinite(v)) return 0;
  return v;
}

// The frame in the text's own coordinates; false when it is not valid.
bool frame_of(const svgscene::Node& text, svgscene::Rect* box) {
  const svgscene::Attr* area = text.find_attr("data-wexo-area");
  if (area == nullptr) return false;
  const std::size_t comma = area->value.find(',');
  if (comma == std::string::npos) return false;
  double w = 0, h = 0;
  // Both sizes must be finite and above 0. For "200,80" with x 10 and y 20 the box becomes (10,
  // 20) to (210, 100); on failure *box is left as it was.
  if (!svgscene::parse_leading_number(area->value.substr(0, comma), &w) ||
      !svgscene::parse_leading_number(area->value.substr(comma + 1), &h) || !(w > 0) || !(h > 0) ||
      !std::isfinite(w) || !std::isfinite(h)) {
    return false;
  }
  const double x = number_attr(text, "x"), y = number_attr(text, "y");
  *box = {x, y, x + w, y + h};
  return true;
}

// The area text a link value leads to from `self`; null when it leads
// nowhere, to itself, or to no area text.
const svgscene::Node* link_target(const svgscene::Scene& scene, const svgscene::Node& self) {
  const svgscene::Attr* next = self.find_attr("data-wexo-thread-next");
  if (next == nullptr) return nullptr;
  const std::string id = reference_id(next->value);
  if (id.empty()) return nullptr;
  const svgscene::Node* target = svgscene::find_element_by_id(scene.root, id);
  return target != nullptr && target != &self && is_area_text(target) ? target : nullptr;
}

bool has_predecessor(const svgscene::Scene& scene, const svgscene::Node& text) {
  // The link is read from the frame it leaves, so finding what comes before means walking the tree
  // and resolving each element's link until one leads here.
  std::vector<const svgscene::Node*> stack{&scene.root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->type == svgscene::NodeType::element && n != &text && link_target(scene, *n) == &text) return true;
    for (const svgscene::Node& child : n->children) stack.push_back(&child);
  }
  return false;
}

svgscene::Point to_device(const svgscene::Mat3& world, const cairo_matrix_t& camera, svgscene::Point p) {
  const svgscene::Point w = world.apply(p);
  double x = w.x, y = w.y;
  cairo_matrix_transform_point(&camera, &x, &y);
  return {x, y};
}

cairo_matrix_t camera_of(const svgscene::Mat3& m) {
  cairo_matrix_t c;
  // The fields a to f go in cairo's order xx, yx, xy, yy, x0, y0, so none has to be swapped.
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.e, m.f);
  return c;
}

void set_argb(cairo_t* cr, std::uint32_t argb) {
  // Cairo takes colours that are not premultiplied, as fractions: 0xFFD60000 gives alpha 1 and red
  // 214 / 255.
  cairo_set_source_rgba(cr, (argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

}  // namespace

void draw_area_overflow_square(cairo_t* cr, double x, double y, double s, double unit) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_rectangle(cr, x - s / 2, y - s / 2, s, s);
  set_argb(cr, 0xFFFFFFFF);
  // Preserving the path lets the same square be outlined. The stroke then clears it, so the plus
  // below starts a path of its own; for s = 12 its arms reach 3.36 pixels from the centre.
  cairo_fill_preserve(cr);
  set_argb(cr, 0xFFD60000);
  cairo_set_line_width(cr, unit);
  cairo_stroke(cr);
  const double r = 0.28 * s;
  cairo_move_to(cr, x - r, y);
  cairo_line_to(cr, x + r, y);
  cairo_move_to(cr, x, y - r);
  cairo_line_to(cr, x, y + r);
  cairo_set_line_width(cr, 2 * unit);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void draw_area_link_port(cairo_t* cr, double x, double y, double s, double unit, bool arrow) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_rectangle(cr, x - s / 2, y - s / 2, s, s);
  set_argb(cr, 0xFFFFFFFF);
  cairo_fill_preserve(cr);
  set_argb(cr, 0xFF4DA6FF);
  cairo_set_line_width(cr, unit);
  cairo_stroke(cr);
  if (arrow) {
    // For s = 12 the triangle runs from (x - 3, y - 3) through its tip (x + 3, y) to (x - 3, y +
    // 3), filled in the border's colour, which is still the source.
    const double a = 0.25 * s;
    cairo_move_to(cr, x - a, y - a);
    cairo_line_to(cr, x + a, y);
    cairo_line_to(cr, x - a, y + a);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

const std::vector<WexoAreaPort>& AreaThreadPorts::ports() {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (scene == nullptr) {
    ports_.clear();
    portsValid_ = false;
    return ports_;
  }
  const std::vector<std::uint64_t>& selected = canvas_.selection.selectedIds();
  const auto at = static_cast<std::int64_t>(scene->position);
  // The list is reused only while selection, history position and step count all match. The
  // selection is compared in order, so the same ids in another order are worked out again.
  if (portsValid_ && portsFor_ == selected && portsAt_ == at && portsSteps_ == scene->history.size()) return ports_;
  ports_.clear();
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : selected) {
    const svgscene::Node* node = scene->find(id);
    if (node == nullptr || node->type != svgscene::NodeType::element) continue;
    // A selected frame shape stands for its text.
    if (!is_text(node)) {
      const svgscene::Attr* linked = node->find_attr("data-wexo-area-text");
      if (linked == nullptr) continue;
      node = svgscene::find_element_by_id(scene->root, reference_id(linked->value));
      if (!is_text(node)) continue;
    }
    // The id is recorded after a frame shape has been swapped for its text, so selecting both the
    // shape and its text still gives one port entry.
    if (!is_area_text(node) || !seen.insert(node->id).second) continue;
    WexoAreaPort port;
    port.nodeId = node->id;
    port.hasNext = link_target(*scene, *node) != nullptr;
    port.hasPrev = has_predecessor(*scene, *node);
    // Overflow is measured only at the end of a chain, where it can be shown; a frame with a next
    // one keeps overflow false and needs no editor. A text whose editor is refused gets no entry
    // at all.
    if (!port.hasNext) {
      svgscene::TextEditor editor(*scene, node->id);
      if (!editor.editable || !editor.is_area) continue;
      editor.area_measure = wexo_area_measure();
      port.overflow = editor.area_overflow();
    }
    if (!port.overflow && !port.hasPrev && !port.hasNext) continue;
    ports_.push_back(port);
  }
  portsFor_ = selected;
  portsAt_ = at;
  portsSteps_ = scene->history.size();
  portsValid_ = true;
  return ports_;
}

std::uint64_t AreaThreadPorts::outPortHitAtView(WexoPoint view) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (scene == nullptr || canvas_.selection.selectedIds().empty()) return 0;
  // Corners come out in device pixels and the press is in view points, hence the division by k; a
  // scale that is not above 0 falls back to 1.
  const double k = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  const cairo_matrix_t camera = camera_of(canvas_.view.worldToDevice());
  for (const WexoAreaPort& port : ports()) {
    if (!port.overflow || port.hasNext) continue;
    const svgscene::Node* node = scene->find(port.nodeId);
    svgscene::Rect box;
    if (node == nullptr || !frame_of(*node, &box)) continue;
    const svgscene::Point corner =
        to_device(svgscene::world_transform(scene->root, port.nodeId), camera, {box.x1, box.y1});
    // The test is a square, not a circle. At scale 2 a corner at device (400, 200) is view (200,
    // 100): a press at (206, 95) hits, one at (208, 100) misses.
    if (std::fabs(corner.x / k - view.x) <= kHitViewRadius && std::fabs(corner.y / k - view.y) <= kHitViewRadius) {
      return port.nodeId;
    }
  }
  return 0;
}

std::uint64_t AreaThreadPorts::areaBoxAtWorld(WexoPoint world) const {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (scene == nullptr) return 0;
  std::uint64_t found = 0;
  // Depth first in document order: the last match is the one drawn on top.
  std::vector<const svgscene::Node*> stack{&scene->root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    svgscene::Rect box;
    if (is_text(n) && frame_of(*n, &box)) {
      const svgscene::Mat3 m = svgscene::world_transform(scene->root, n->id);
      const double det = m.a * m.d - m.b * m.c;
      svgscene::Point p{world.x, world.y};
      // Applies the inverse of m to the world point. With a = d = 2, b = c = 0, e = 10 and f = 0,
      // world (30, 40) becomes local (10, 20). A matrix too flat to invert would divide by almost
      // 0, so the point then stays in world coordinates.
      if (std::fabs(det) >= 1e-12) {
        const double x = world.x - m.e, y = world.y - m.f;
        p = {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det};
      }
      if (p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1) found = n->id;
    }
    // Children are pushed in reverse because the stack hands back the last one first; pushed
    // forwards, the last match would no longer be the topmost.
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return found;
}

bool AreaThreadPorts::pointerDown(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (scene == nullptr || canvas_.paths.masterScene() == nullptr) return false;
  // While idle, only a press on an overflow square is taken. Any other returns false, which leaves
  // it to the caller.
  if (from_ == 0) {
    const std::uint64_t hit = outPortHitAtView(pointer.view);
    if (hit == 0) return false;
    from_ = hit;
    dragging_ = moved_ = false;
    canvas_.view.setNeedsRender();
    return true;
  }
  const svgscene::Node* source = scene->find(from_);
  // The source may have gone or stopped being an area text since it was armed, so it is looked up
  // again by id; if so, loading ends and the press is not taken.
  if (!is_area_text(source)) {
    exit();
    return false;
  }
  const std::uint64_t target = areaBoxAtWorld(pointer.world);
  // Empty canvas and the source frame itself both start a new frame. Nothing is created yet:
  // pointerUp decides between click and drag.
  if (target == 0 || target == from_) {
    dragging_ = true;
    moved_ = false;
    start_ = current_ = pointer.world;
    downView_ = pointer.view;
    return true;
  }
  const std::string from_nid = source->attr("data-wexo-nid");
  const std::string to_nid = scene->find(target) ? scene->find(target)->attr("data-wexo-nid") : std::string();
  // Frames are linked by their "data-wexo-nid" values, not by scene ids. If either is empty or the
  // link is refused, the press still ends loading and counts as taken.
  if (!from_nid.empty() && !to_nid.empty() && canvas_.text.threadLink(from_nid, to_nid)) threaded();
  exit();
  return true;
}

void AreaThreadPorts::pointerDragged(const ToolPointer& pointer) {
  if (!dragging_) return;
  current_ = pointer.world;
  // Measured in view points, so zoom does not change what counts as a click: a move of (3, 2) is
  // about 3.6 and stays one. Once set, moved_ stays set for this drag, even if the pointer returns
  // to its start.
  if (std::hypot(pointer.view.x - downView_.x, pointer.view.y - downView_.y) > kDragViewSlop) moved_ = true;
  canvas_.view.setNeedsRender();
}

void AreaThreadPorts::pointerUp(const ToolPointer&) {
  if (!dragging_) return;
  WexoPoint end = current_;
  svgscene::Scene* scene = canvas_.paths.editScene();
  const svgscene::Node* source = scene ? scene->find(from_) : nullptr;
  svgscene::Rect box;
  // A click makes a frame of the source's size there.
  if (!moved_ && source != nullptr && frame_of(*source, &box)) {
    // A source box of 200 by 80 clicked at (50, 60) gives an end of (250, 140).
    end = {start_.x + (box.x1 - box.x0), start_.y + (box.y1 - box.y0)};
  }
  // This must run before exit(), which clears the from_ that commitNewBox reads its source from.
  commitNewBox(start_, end);
  exit();
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
}

void AreaThreadPorts::commitNewBox(WexoPoint a, WexoPoint b) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  const svgscene::Node* source = scene && from_ != 0 ? scene->find(from_) : nullptr;
  if (source == nullptr) return;
  const std::string nid = source->attr("data-wexo-nid");
  const double w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
  // Boxes under 1 unit on either side are dropped. The corners may come in any order: a drag from
  // (50, 60) to (20, 10) makes a frame at (20, 10), 30 wide and 50 high.
  if (nid.empty() || w < 1 || h < 1) return;
  if (!canvas_.text.threadNewAreaBox(nid, std::min(a.x, b.x), std::min(a.y, b.y), w, h)) return;
  char line[128];
  std::snprintf(line, sizeof line, "thread new box %.1fx%.1f from nid=%s", w, h, nid.c_str());
  wexo_skiaproto_log(line);
  threaded();
  canvas_.view.renderNow();
}

void AreaThreadPorts::threaded() {
  // The cache is dropped explicitly, so the next ports() call sees the new link whatever the
  // history counters say. The canvas then takes over the selection that the edit left in the
  // scene.
  portsValid_ = false;
  if (svgscene::Scene* scene = canvas_.paths.editScene()) canvas_.selection.setSelectedIds(scene->selection, true);
  canvas_.view.markFullRedraw();
  canvas_.paths.masterCommitted();
}

void AreaThreadPorts::exit() {
  if (from_ == 0 && !dragging_) return;
  from_ = 0;
  dragging_ = moved_ = false;
  canvas_.view.setNeedsRender();
}

void AreaThreadPorts::draw(cairo_t* cr, const cairo_matrix_t& camera, std::uint64_t editing) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (scene == nullptr) return;
  const double unit = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  const double s = kPortViewSize * unit;
  cairo_save(cr);
  // Everything below is given in device pixels, with the camera already applied by hand, so the
  // context's own matrix must not be applied on top.
  cairo_identity_matrix(cr);
  if (!canvas_.selection.selectedIds().empty()) {
    for (const WexoAreaPort& port : ports()) {
      if (port.nodeId == editing) continue;
      const svgscene::Node* node = scene->find(port.nodeId);
      svgscene::Rect box;
      if (node == nullptr || !frame_of(*node, &box)) continue;
      const svgscene::Mat3 world = svgscene::world_transform(scene->root, port.nodeId);
      const svgscene::Point end = to_device(world, camera, {box.x1, box.y1});
      // The bottom right shows one glyph: the out port when the story goes on, otherwise the
      // overflow square.
      if (port.hasNext) {
        draw_area_link_port(cr, end.x, end.y, s, unit, true);
      } else if (port.overflow) {
        draw_area_overflow_square(cr, end.x, end.y, s, unit);
      }
      // Every threaded frame gets a square at the top left, but the arrow appears only with a
      // predecessor. The first frame of a chain therefore shows an empty one.
      if (port.hasPrev || port.hasNext) {
        const svgscene::Point begin = to_device(world, camera, {box.x0, box.y0});
        draw_area_link_port(cr, begin.x, begin.y, s, unit, port.hasPrev);
      }
    }
  }
  if (dragging_ && moved_) {
    double x0 = start_.x, y0 = start_.y, x1 = current_.x, y1 = current_.y;
    cairo_matrix_transform_point(&camera, &x0, &y0);
    cairo_matrix_transform_point(&camera, &x1, &y1);
    cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
    // Dash lengths scale with the unit, so the pattern stays 4 view points on and 3 off at any
    // backing scale.
    const double dashes[] = {4 * unit, 3 * unit};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, unit);
    set_argb(cr, 0xFF4DA6FF);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
