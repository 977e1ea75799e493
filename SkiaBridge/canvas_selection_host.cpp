// The selection side of the canvas: its ids and boxes, the move and the
// transform gestures (the cage's grips and rotate zones under the pointer,
// the ghost of the selection, the preview and the commit), what a move drag
// snaps to (the page's edges and centre, the other objects of the current
// layer and the guides, the anchors of every other drawn element), where a
// pivot snaps, and the doors a double click opens.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas_selection_host.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas_hit_visitors.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/selection_rules.h"
#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/transform_gesture.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::NodeType;

// Half the side of a grip's hit square, and how far outside a corner the
// rotate zone reaches (view points).
constexpr double kGripReach = 6.5;
constexpr double kRotateReach = 14;
// Half the side of the centre grip's hit square (view points).
constexpr double kCentreReach = 5.5;

// How near a pivot comes to an anchor before it snaps (view points).
constexpr double kPivotSnapPoints = 8;

// Both types hold the matrix column by column, so xy and yx land in `c` and `b`, the terms that
// selectionRotated reads.
svgscene::Mat3 mat3_of(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

// Gives three candidates per axis, the two edges and the middle: a box from x 10 to 50 adds 10, 30
// and 50.
void add_box(MoveSnapCandidates& c, const svgscene::Rect& box) {
  c.xs.insert(c.xs.end(), {box.x0, (box.x0 + box.x1) / 2, box.x1});
  c.ys.insert(c.ys.end(), {box.y0, (box.y0 + box.y1) / 2, box.y1});
}

// `p` is a copy, so cairo can transform it in place without touching the caller's point.
svgscene::Point ghost_device(const cairo_matrix_t& m, svgscene::Point p) {
  cairo_matrix_transform_point(&m, &p.x, &p.y);
  return p;
}

// The outlines of the node and what it holds, each through its own world
// matrix, as world polylines.
void trace_ghost(std::vector<std::vector<svgscene::Point>>& lines, const svgscene::Node& root,
                 svgscene::TextEngine* engine, const svgscene::Node& node, const svgscene::Mat3& world, double tol,
                 int depth) {
  // Bounds the recursion on deeply nested trees; whatever lies more than 256 levels below the
  // selected node gets no outline.
  if (depth > 256) return;
  const bool element = node.type == svgscene::NodeType::element;
  const svgscene::PathData path = element ? svgscene::shape_path(node) : svgscene::PathData{};
  if (!path.segments.empty()) {
    // Flattening happens in the node's own coordinates and the points are mapped afterwards. Lines
    // of fewer than two points are dropped, so each stored line has the first point that the sort
    // in drawSelectionGhost reads.
    for (svgscene::Polyline& line : svgscene::flatten(path, tol)) {
      if (line.size() < 2) continue;
      for (svgscene::Point& p : line) p = world.apply(p);
      lines.push_back(std::move(line));
    }
  } else if (element && engine && svgscene::local_name(node.tag) == "text") {
    // A text shows the box the canvas lays it out in, not its glyphs.
    svgscene::Rect box;
    if (te_text_local_box(root, *engine, node, &box) && !box.empty()) {
      // The first corner is repeated to close the outline. Mapping the corners one by one keeps
      // the box slanted when the text is rotated, which a world-aligned rectangle would lose.
      lines.push_back({world.apply({box.x0, box.y0}), world.apply({box.x1, box.y0}), world.apply({box.x1, box.y1}),
                       world.apply({box.x0, box.y1}), world.apply({box.x0, box.y0})});
    }
  }
  for (const svgscene::Node& child : node.children) {
    // `world` already includes the node's own transform, so a child needs just its own multiplied
    // on the right.
    trace_ghost(lines, root, engine, child, world * child.transform(), tol, depth + 1);
  }
}

}  // namespace

// Returns 0 for nothing, 1 for a scaling grip, 2 for a rotate zone and 3 for the centre grip.
// `dir` is written only when the result is not 0. The tests run from the centre to the grips to
// the rotate zones, and the first match wins.
int CanvasSelectionHost::cageGripAt(WexoPoint view, std::string* dir) const {
  if (!view_.sceneShown() || view_.selection().empty() || view_.options().values().bounding_box_hidden ||
      view_.toolIsCreation() || view_.toolIsDirectSelect() || view_.activeTool() == "scissor") {
    return 0;
  }
  const svgscene::Rect world = view_.selectionCageBoxWorld();
  if (world.empty()) return 0;
  const cairo_matrix_t m = view_.cameraMatrix();
  svgscene::Rect cage;
  // All four corners are mapped, since under a turned or mirrored camera two opposite ones would
  // not give the extremes. The cage is the upright device box around them.
  for (svgscene::Point p : {svgscene::Point{world.x0, world.y0}, svgscene::Point{world.x1, world.y0},
                            svgscene::Point{world.x1, world.y1}, svgscene::Point{world.x0, world.y1}}) {
    cage.add(ghost_device(m, p));
  }
  // The camera yields device pixels and the pointer comes in view points, so the pointer and the
  // reaches are multiplied by the backing scale. At scale 2 a grip reaches 13 pixels to each side.
  const double k = view_.backingScale();
  const double e = kGripReach * k;
  const double px = view.x * k, py = view.y * k;
  const double mx = (cage.x0 + cage.x1) / 2, my = (cage.y0 + cage.y1) / 2;
  // The centre grip comes first, so a small cage still moves from its middle.
  if (std::abs(px - mx) <= kCentreReach * k && std::abs(py - my) <= kCentreReach * k) {
    *dir = "move";
    return 3;
  }
  struct Grip {
    const char* name;
    double x, y;
  };
  const Grip grips[] = {{"nw", cage.x0, cage.y0}, {"n", mx, cage.y0},  {"ne", cage.x1, cage.y0},
                        {"w", cage.x0, my},       {"e", cage.x1, my},  {"sw", cage.x0, cage.y1},
                        {"s", mx, cage.y1},       {"se", cage.x1, cage.y1}};
  // On a small cage the hit squares overlap and the order of the table decides, with "nw" tried
  // first.
  for (const Grip& g : grips) {
    if (std::abs(px - g.x) <= e && std::abs(py - g.y) <= e) {
      *dir = g.name;
      return 1;
    }
  }
  // The rotate zones exist for a single selected object; the scaling grips above serve larger
  // selections too.
  if (view_.selection().size() != 1) return 0;
  // The pointer must be more than one view point beyond an edge, so positions on the cage line
  // itself do not start a rotation.
  const bool outside = px < cage.x0 - k || px > cage.x1 + k || py < cage.y0 - k || py > cage.y1 + k;
  if (!outside) return 0;
  // Indices 0, 2, 5 and 7 are the corners nw, ne, sw and se; reordering the table means changing
  // them here.
  for (const Grip& g : {grips[0], grips[2], grips[5], grips[7]}) {
    const double d = std::hypot(px - g.x, py - g.y);
    // The zone is a ring around the corner. At scale 1 and outside the cage, a pointer 8 right of
    // and 8 below "se" is about 11.3 away and rotates; at 10 and 10 it is about 14.1 away and hits
    // nothing.
    if (d > e && d <= kRotateReach * k) {
      *dir = g.name;
      return 2;
    }
  }
  return 0;
}

// Looks at the off-diagonal terms of the world matrix, so a rotation or skew on an ancestor counts
// as well. Plain scaling, mirroring and moving leave both terms at zero; the small threshold
// absorbs rounding.
bool CanvasSelectionHost::selectionRotated() const {
  if (!view_.scene()) return false;
  for (std::uint64_t id : view_.selection()) {
    const svgscene::Mat3 w = svgscene::world_transform(*view_.scene(), id);
    if (std::abs(w.b) > 1e-9 || std::abs(w.c) > 1e-9) return true;
  }
  return false;
}

bool CanvasSelectionHost::scaleStrokes() const { return svgscene::scale_strokes(); }

// The outlines are cached in world coordinates without the gesture, and `g` is applied while
// painting. A drag therefore changes one matrix per frame instead of tracing the selection again.
void CanvasSelectionHost::drawSelectionGhost(cairo_t* cr, const cairo_matrix_t& camera, const svgscene::Mat3& g,
                                      GhostOutline& outline) {
  if (!view_.scene()) return;
  // Half a device pixel expressed in world units: a camera scale of 2 gives 0.25. A scale near
  // zero would blow this up, so it falls back to 0.5.
  const double tol = camera.xx > 1e-6 ? 0.5 / camera.xx : 0.5;
  // The scene does not change under a ghost: the outlines are flattened
  // once per gesture (and again when the zoom changes).
  if (outline.tolerance != tol) {
    outline.clear();
    // The tolerance serves as the key of the cache: as long as it matches the zoom, the stored
    // lines are reused.
    outline.tolerance = tol;
    svgscene::TextEngine* engine = view_.textEngine();
    for (std::uint64_t id : view_.selection()) {
      const svgscene::Node* node = view_.scene()->find(id);
      if (node) {
        // The walk starts from the node's full world matrix, ancestors included, because the
        // traversal itself begins at the selected node.
        trace_ghost(outline.lines, view_.scene()->root, engine, *node, svgscene::world_transform(*view_.scene(), id),
                    tol, 0);
      }
    }
    // Coverage takes the greater value, so the order of the lines does not
    // show; in bands across the page they touch the mask's memory in turn
    // instead of all over it.
    const double band = 32 * tol * 2;
    // A band is 32 device pixels high. At a camera scale of 2, `tol` is 0.25 and a band 16 world
    // units: lines starting at y 3 and y 15 share band 0 and are ordered by x, while one starting
    // at y 20 falls in band 1.
    std::stable_sort(outline.lines.begin(), outline.lines.end(), [band](const auto& a, const auto& b) {
      const double ra = std::floor(a[0].y / band), rb = std::floor(b[0].y / band);
      return ra != rb ? ra < rb : a[0].x < b[0].x;
    });
  }
  // The product applies the gesture first, in world coordinates, and the camera after it. Swapped,
  // the gesture's distances would be taken as device pixels.
  const svgscene::Mat3 device = svgscene::Mat3{camera.xx, camera.yx, camera.xy, camera.yy, camera.x0, camera.y0} * g;
  GhostLines lines(view_.backingScale());
  lines.addPolylines(outline.lines, device);
  lines.paint(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
}

namespace {

// Preview and commit both build their request here, so a field added to the gesture reaches both
// and the result matches what was previewed.
VectorTransform::Gesture facade_gesture(const TransformCommit& c) {
  VectorTransform::Gesture gesture;
  gesture.world = c.world;
  gesture.scale = c.scale;
  gesture.sx = c.sx;
  gesture.sy = c.sy;
  gesture.anchor = {c.anchor.x, c.anchor.y};
  gesture.rotate = c.rotate;
  gesture.angle = c.angle;
  gesture.copy = c.copy;
  gesture.label = c.label;
  return gesture;
}

}  // namespace

// Applies the finished gesture to the selected nodes that have a nid. The nids that come back
// drive the rest: they become the selection, then the commit is announced, the selection reported
// and the gesture recorded. With none returned, the picture is still renewed and redrawn, but
// nothing is announced.
void CanvasSelectionHost::commitTransform(const TransformCommit& c) {
  if (!view_.masterModel() || !view_.scene() || view_.selection().empty()) return;
  bool dropped = false;
  const VectorTransform::Gesture gesture = facade_gesture(c);
  // Read before gestureCommit changes the geometry, because the gesture record below is built from
  // this box.
  const svgscene::Rect box = selectionBox();
  const std::vector<std::string> made =
      view_.masterModel()->transforms().gestureCommit(selection_.nids(&dropped), gesture);
  view_.invalidateDocPicture();
  if (!made.empty()) {
    // The new selection is in place before the commit notice and the report, so the report carries
    // the nids the gesture made, not the earlier ones.
    view_.applySelectionNids(made);
    view_.fireMasterCommit();
    view_.emitSelectionChanged();
    if (view_.onRecordGesture) {
      WexoGestureRecord record = gesture_record(c, box);
      record.nids = made;
      view_.onRecordGesture(record);
    }
  }
  view_.renderNow();
}

// Shows the gesture on the real nodes while the drag goes on. Unlike the commit, it announces
// nothing, records nothing and leaves the selection as it is.
void CanvasSelectionHost::previewTransform(const TransformCommit& c) {
  if (!view_.masterModel() || !view_.scene() || view_.selection().empty()) return;
  bool dropped = false;
  VectorTransform& transforms = view_.masterModel()->transforms();
  // Has to come before previewNodeIds is asked below, which names the nodes this preview touches.
  transforms.gesturePreview(selection_.nids(&dropped), facade_gesture(c));
  // The preview rewrites geometry, and the outlines drawn before it are stale.
  if (view_.sceneRenderer()) view_.sceneRenderer()->drop_outlines(transforms.previewNodeIds());
  view_.invalidateDocPicture();
  view_.markFullRedraw();
  view_.renderNow();
}

// Does nothing unless a preview is open. It marks the frame for a full redraw but does not draw,
// so the caller decides when the restored geometry is shown.
void CanvasSelectionHost::dropTransformPreview() {
  if (!view_.masterModel() || !view_.masterModel()->hasPreview()) return;
  view_.masterModel()->transforms().closePreview();
  view_.invalidateDocPicture();
  view_.markFullRedraw();
}

// Without a scene, or when the host is display-only, the request is ignored and no report goes
// out. The frame is marked for redraw through `selection_`, but drawing is left to the caller.
void CanvasSelectionHost::setSelectedIds(std::vector<std::uint64_t> ids, bool report) {
  if (!view_.scene() || displayOnly_) return;
  selection_.set(std::move(ids));
  if (report) view_.emitSelectionChanged();
}

// Moves the selection by `delta` in world units, or leaves it and moves a copy. It does not call
// renderNow itself.
void CanvasSelectionHost::commitMove(WexoPoint delta, bool copy) {
  if (!view_.masterModel() || !view_.scene() || view_.selection().empty()) return;
  // A NaN or infinite distance stops here, before it can be written into the coordinates of the
  // selected nodes.
  if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
  bool dropped = false;
  const std::vector<std::string> nids = selection_.nids(&dropped);
  const std::vector<std::string> made =
      view_.masterModel()->masterMoveSelection(nids, delta.x, delta.y, copy, copy ? "Duplicate" : "Move");
  // Nothing was moved or copied, so the picture stays valid and there is no commit to announce.
  if (made.empty()) return;
  view_.invalidateDocPicture();
  // After a copy the selection passes to the new nodes; a plain move keeps the nodes that are
  // already selected.
  if (copy) view_.applySelectionNids(made);
  // A move by zero is not worth recording, but a copy at zero distance still made new objects and
  // is.
  if (view_.onRecordGesture && (copy || delta.x != 0 || delta.y != 0)) {
    WexoGestureRecord record;
    record.kind = copy ? "duplicate_move" : "move";
    record.copy = copy;
    record.dx = delta.x;
    record.dy = delta.y;
    view_.onRecordGesture(record);
  }
  view_.fireMasterCommit();
  view_.emitSelectionChanged();
}

const std::vector<std::uint64_t>& CanvasSelectionHost::selectedIds() const { return view_.selection(); }

svgscene::Rect CanvasSelectionHost::selectionBox() const { return view_.selectionWorldBBox(); }

bool CanvasSelectionHost::directSelection() const { return view_.toolIsDirectSelect(); }

// An empty selection answers false, and so does an id whose node is no longer in the scene.
bool CanvasSelectionHost::selectionIsAllImages() const {
  if (!view_.scene() || view_.selection().empty()) return false;
  for (std::uint64_t id : view_.selection()) {
    const svgscene::Node* node = view_.scene()->find(id);
    if (!node || !is_image_element(*node)) return false;
  }
  return true;
}

// The reflow question is asked for a lone object only; with two or more selected the answer is
// false whatever they are.
bool CanvasSelectionHost::selectionReflowsOnResize() const {
  return view_.masterModel() && view_.scene() && view_.selection().size() == 1 &&
         wexo_area_reflow_applies(*view_.scene(), view_.selection().front());
}

// Unlike selectionBox, this box includes the reach of the strokes.
svgscene::Rect CanvasSelectionHost::selectionInkBox() const {
  if (!view_.scene()) return {};
  return wexo_selection_world_bounds(view_.scene()->root, view_.selection(), WorldBounds::ink);
}

// Distances are compared in device pixels after the camera, so the pull feels the same at any
// zoom: at a camera scale of 4 and backing scale 1, the 8 pixels cover 2 world units. The result
// is given in world units.
bool CanvasSelectionHost::pivotSnap(WexoPoint world, WexoPoint* snapped) const {
  if (!view_.sceneShown() || view_.selection().empty()) return false;
  const svgscene::Mat3 camera = mat3_of(view_.cameraMatrix());
  const svgscene::Point screen = camera.apply({world.x, world.y});
  // Starts as the snapping reach and then holds the smallest distance so far. The anchors are
  // searched first, and the box points below must beat what they left here.
  double best = kPivotSnapPoints * view_.backingScale();
  svgscene::Point out;
  bool took = wexo_pivot_snap(view_.scene()->root, view_.selection(), camera, screen, &best, &out);
  // The selection box's nine points only when strictly nearer: an anchor
  // at the same distance keeps the pivot.
  const svgscene::Rect box = view_.selectionWorldBBox();
  if (!box.empty()) {
    const double xs[3] = {box.x0, (box.x0 + box.x1) / 2, box.x1};
    const double ys[3] = {box.y0, (box.y0 + box.y1) / 2, box.y1};
    for (double y : ys) {
      for (double x : xs) {
        const svgscene::Point s = camera.apply({x, y});
        const double d = std::hypot(s.x - screen.x, s.y - screen.y);
        if (d < best) {
          best = d;
          out = {x, y};
          took = true;
        }
      }
    }
  }
  // `snapped` is left untouched when nothing was near enough, so the caller must look at the
  // return value first.
  if (took) *snapped = {out.x, out.y};
  return took;
}

// Gathers the targets once for a drag, in two parts that depend on separate options. Smart guides
// fill `xs` and `ys` with single coordinates to align to; point snapping fills `anchors` with
// targets and `moved` with the points of the dragged selection that may land on them.
MoveSnapCandidates CanvasSelectionHost::moveSnapCandidates(WexoPoint downWorld) const {
  MoveSnapCandidates c;
  if (!view_.sceneShown()) return c;
  // A set, because the walks below ask for nearly every node of the tree whether it is selected.
  const std::unordered_set<std::uint64_t> selected(view_.selection().begin(), view_.selection().end());
  if (view_.options().values().smart_guides) {
    if (view_.pageWidth() > 0 && view_.pageHeight() > 0) add_box(c, view_.pageBox());
    if (view_.masterModel()) {
      // Select All's objects of the current layer, by node id: no nid
      // round trip on every drag.
      std::unordered_set<std::uint64_t> layer;
      // A result of 0 means there is no layer to use, and the children of the svg root are taken
      // instead.
      const std::uint64_t layerId = wexo_target_layer(*view_.scene(), {}, view_.masterModel()->currentLayer());
      if (const Node* holder = layerId ? view_.scene()->find(layerId) : view_.scene()->svg_root()) {
        for (const Node& child : holder->children) {
          // Selected objects are left out, otherwise the selection would align to its own position
          // at the start of the drag.
          if (wexo_is_selectable(child) && !selected.count(child.id)) layer.insert(child.id);
        }
      }
      // One walk with the matrices on the way down, each object's box in
      // the order the layer lists them in the tree.
      std::function<void(const Node&, const Mat3&)> walk = [&](const Node& node, const Mat3& parent) {
        if (node.type != NodeType::element) return;
        const Mat3 m = parent * node.transform();
        // An object of the layer contributes one box for its whole subtree, so the walk returns
        // without visiting what it holds.
        if (layer.count(node.id)) {
          svgscene::Rect box;
          // Called without the tree's root, so texts and use elements add no box of their own
          // here.
          wexo_subtree_world_bounds(node, m, box);
          if (!box.empty()) add_box(c, box);
          return;
        }
        for (const Node& child : node.children) walk(child, m);
      };
      // With no other object in the layer, the walk over the tree is saved.
      if (!layer.empty()) {
        for (const Node& child : view_.scene()->root.children) walk(child, Mat3{});
      }
    }
    const Node* guides = view_.options().values().guides_hidden ? nullptr : guides_layer_of(view_.scene()->root);
    if (guides && !guides_layer_hidden(*guides)) {
      const Mat3 m = svgscene::world_transform(*view_.scene(), guides->id);
      for (const Node& guide : guides->children) {
        if (guide.type != NodeType::element || guide.attr("data-wexo-guide").empty()) continue;
        const svgscene::Point a = m.apply({guide.num_attr("x1", 0), guide.num_attr("y1", 0)});
        const svgscene::Point b = m.apply({guide.num_attr("x2", 0), guide.num_attr("y2", 0)});
        // A guide that is more vertical than horizontal gives an x, otherwise a y: a line from (5,
        // 0) to (5, 100) adds 5 to `xs`. The coordinate is that of its first end, in the world.
        if (std::fabs(b.y - a.y) > std::fabs(b.x - a.x)) {
          c.xs.push_back(a.x);
        } else {
          c.ys.push_back(a.y);
        }
      }
    }
  }
  if (view_.options().values().snap_to_point) {
    std::vector<WexoPoint> moved;
    // `inSelection` is handed down, so the children of a selected group count as moving with it
    // and never become anchors, even though their own ids are not in the selection.
    std::function<void(const Node&, const Mat3&, bool)> walk = [&](const Node& node, const Mat3& parent,
                                                                   bool inSelection) {
      // Skips the whole subtree: content of a defs, mask or symbol is not drawn where it stands,
      // so its points would be invisible targets.
      if (node.type != NodeType::element || wexo_is_defs_container(node)) return;
      const Mat3 m = parent * node.transform();
      const bool mine = inSelection || selected.count(node.id) > 0;
      // Past the cap only the selection's own points are still wanted.
      const bool wanted = mine ? moved.size() < MoveSnapCandidates::kMaxMoved
                               : c.anchors.size() < MoveSnapCandidates::kMaxCandidates;
      // The "id" text is fetched only while points are still wanted, which spares a string per
      // node on large drawings.
      const std::string id = wanted ? node.attr("id") : std::string();
      // Guides and elements whose id begins with "wexo_" offer no points themselves. Their
      // children are still walked, which is why each guide line is recognised by its own
      // attribute.
      if (wanted && node.attr("data-wexo-guide").empty() && std::string_view(id).substr(0, 5) != "wexo_") {
        for (const svgscene::Point& p : wexo_snap_points(node)) {
          const svgscene::Point w = m.apply(p);
          if (mine) {
            // Checked again for each point, since a single path can offer enough of them to pass
            // the cap.
            if (moved.size() < MoveSnapCandidates::kMaxMoved) moved.push_back({w.x, w.y});
          } else if (c.anchors.size() < MoveSnapCandidates::kMaxCandidates) {
            c.anchors.push_back({w.x, w.y});
          }
        }
      }
      for (const Node& child : node.children) walk(child, m, mine);
    };
    for (const Node& child : view_.scene()->root.children) walk(child, Mat3{}, false);
    // Without a target there is nothing for a moved point to land on, so `moved` stays empty as
    // well.
    if (!c.anchors.empty()) {
      // The order matters under the cap: the point where the drag began and the nine points of the
      // selection box go in first, and the selection's own anchors fill what room is left.
      c.moved.push_back(downWorld);
      const svgscene::Rect box = view_.selectionWorldBBox();
      if (!box.empty()) {
        for (double x : {box.x0, (box.x0 + box.x1) / 2, box.x1}) {
          for (double y : {box.y0, (box.y0 + box.y1) / 2, box.y1}) c.moved.push_back({x, y});
        }
      }
      for (const WexoPoint& p : moved) {
        if (c.moved.size() >= MoveSnapCandidates::kMaxMoved) break;
        c.moved.push_back(p);
      }
    }
  }
  return c;
}

// The hit is tested before anything changes, so a double click beside every text leaves the tool
// as it was. After a hit the text tool stays, even when editTextAt then declines.
bool CanvasSelectionHost::beginTextEditAt(WexoPoint world) {
  if (view_.hasDocument() || !view_.editScene() || view_.textMeasures().textHitAtWorld(world) == 0) return false;
  tools_.switchTool("text");
  if (view_.onSelectTool) view_.onSelectTool("text");
  // Fetched after the switch, so that it is the tool now in the seat and not the one the click
  // came through.
  TextTool* text = view_.toolAs<TextTool>();
  return text && text->editTextAt(world);
}

// Opens the options for the area text under the point and returns true. Any other text, and a
// miss, give false without changing the selection.
bool CanvasSelectionHost::areaTypeOptionsAt(WexoPoint world) {
  if (!view_.scene() || view_.hasDocument()) return false;
  const TextTool* text = view_.toolAs<TextTool>();
  // While the text tool is taking typed input, the click belongs to that editing session.
  if (text != nullptr && text->readsKeyboard()) return false;
  const std::uint64_t hit = view_.textMeasures().textHitAtWorld(world);
  const svgscene::Node* node = hit != 0 ? view_.scene()->find(hit) : nullptr;
  if (node == nullptr || node->kind != svgscene::ElementKind::text || node->attr("data-wexo-area").empty())
    return false;
  // A text that is already the sole selection is not set and reported again.
  if (view_.selection() != std::vector<std::uint64_t>{hit}) {
    setSelectedIds({hit}, true);
    view_.renderNow();
  }
  wexo_skiaproto_log("[SkiaProto] \u2325dblclick \u2192 area type options nid=" + std::to_string(hit));
  // Sent after the selection has been set, so that whoever handles the action finds the text
  // selected.
  if (view_.onEditorAction) view_.onEditorAction("areatypeoptions");
  return true;
}

// True means an image was hit, even an embedded one that has no file to open; that case just
// beeps. A miss or another kind of element gives false.
bool CanvasSelectionHost::editOriginalAt(WexoPoint world) {
  if (!view_.scene() || !view_.hitIndex() || view_.hasDocument()) return false;
  svgscene::HitOptions options;
  // The camera's scale includes the backing scale, which is divided out to get view points per
  // world unit: 4 on a backing scale of 2 gives 2. The lower limit prevents a division by zero.
  options.scale = view_.cameraMatrix().xx / std::max(view_.backingScale(), 1e-9);
  options.tolerance = 3;
  options.area = true;
  const svgscene::Hit hit = view_.hitIndex()->hit_test({world.x, world.y}, options);
  const svgscene::Node* node = hit.node != 0 ? view_.scene()->find(hit.node) : nullptr;
  if (node == nullptr || node->kind != svgscene::ElementKind::image) return false;
  const std::string link = node->attr("link-href");
  if (link.empty()) {
    wexo_skiaproto_log("[SkiaProto] edit-original: image is EMBEDDED (no se:link-href) \u2014 nothing to open");
    if (view_.onBeep) view_.onBeep();
    return true;
  }
  wexo_skiaproto_log("[SkiaProto] edit-original: " + link);
  if (view_.onEditorAction) view_.onEditorAction("editoriginal:" + link);
  return true;
}

// ---- The Select menu ----

void CanvasSelectionHost::setSelectionByNids(const std::vector<std::string>& nids) {
  if (!view_.sceneMode() || !view_.scene()) return;
  std::vector<std::uint64_t> ids;
  std::vector<std::string> found;
  for (const std::string& nid : nids) {
    if (nid.empty()) continue;
    if (const svgscene::Node* node = find_by_nid(view_.scene()->root, nid)) {
      ids.push_back(node->id);
      found.push_back(nid);
    }
  }
  // Equal means the same ids in the same order; then neither the known nids nor the frame is
  // touched.
  if (ids == view_.selection()) return;
  // The next selection report sees no change: the controller hears no echo.
  selection_.known(std::move(found));
  selection_.set(std::move(ids));
  view_.renderNow();
}

void CanvasSelectionHost::selectAllInLayer() {
  if (!view_.sceneShown() || !view_.masterModel()) return;
  view_.applySelectionNids(view_.masterModel()->masterSelectAllNids(std::nullopt));
}

void CanvasSelectionHost::menuSelectAll() {
  // The text being edited (a raster image's too) selects all its characters
  // instead.
  if (TextTool* text = view_.toolAs<TextTool>(); text && text->session().editCommand("selectall")) return;
  if (!view_.sceneShown()) return;
  selectAllInLayer();
}

// This one does report, unlike setSelectionByNids: the change comes from the canvas side and the
// window has yet to hear it. An empty selection returns early, so no needless report is asked for.
void CanvasSelectionHost::deselectAllSelection() {
  if (!view_.sceneShown() || view_.selection().empty()) return;
  selection_.set({});
  view_.emitSelectionChanged();
  view_.renderNow();
}

std::int64_t CanvasSelectionHost::sceneSelectionCount() const {
  if (!view_.scene()) return 0;
  return static_cast<std::int64_t>(view_.selection().size());
}

std::int64_t CanvasSelectionHost::sceneObjectCount() const {
  if (!view_.scene()) return 0;
  std::int64_t count = 0;
  for (const svgscene::Node& top : view_.scene()->root.children) {
    if (top.type != svgscene::NodeType::element || svgscene::local_name(top.tag) != "svg") continue;
    // Stops at this level, so a group counts as one object however much it holds.
    for (const svgscene::Node& child : top.children) {
      if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) != "defs") ++count;
    }
  }
  return count;
}

std::int64_t CanvasSelectionHost::selectByCriterion(std::string_view criterion) {
  if (!view_.sceneShown() || !view_.masterModel() || criterion.empty()) return -1;
  // Must precede the reading of "data-wexo-nid" below, or nodes without one would be passed on as
  // empty strings.
  view_.masterModel()->masterSeedUnmarkedNids();
  // Path edit shows anchors, not objects: the edited path is the reference.
  PathEditGesture* edit = view_.tool() ? view_.tool()->pathEditing() : nullptr;
  const bool editing = edit && edit->session().active();
  std::vector<std::uint64_t> reference = view_.selection();
  if (reference.empty() && editing && edit->session().editedElement() != 0)
    reference.push_back(edit->session().editedElement());
  std::vector<std::string> current;
  for (std::uint64_t id : reference) {
    const svgscene::Node* node = view_.scene()->find(id);
    current.push_back(node ? node->attr("data-wexo-nid") : std::string());
  }
  std::optional<std::vector<std::string>> found = view_.masterModel()->masterSelectAdvanced(criterion, current);
  // -1 tells the caller that the criterion was not run; 0 means it ran and matched nothing, which
  // also clears the selection below.
  if (!found) return -1;
  if (editing && !found->empty()) edit->leave(false);
  view_.applySelectionNids(*found);
  return static_cast<std::int64_t>(found->size());
}

bool CanvasSelectionHost::selectionHasOwnTransform() const {
  if (!view_.sceneShown() || view_.selection().empty()) return false;
  std::unordered_set<std::uint64_t> tested;
  auto own = [&](const svgscene::Node* node) {
    // The insert fails for a node already tested, which answers false; a true answer would have
    // ended the search before.
    if (!node || node->type != svgscene::NodeType::element || !tested.insert(node->id).second) return false;
    return !node->attr("transform").empty() && !node->transform().is_identity();
  };
  for (std::uint64_t id : view_.selection()) {
    const svgscene::Node* node = view_.scene()->find(id);
    if (own(node)) return true;
    // An area text's frame shape moves with it.
    if (node && node->find_attr("data-wexo-area")) {
      // Holds the "id" of the frame element. The frame counts even when it is not selected, since
      // the text's frame carries a transform of its own.
      const std::string shape = node->attr("data-wexo-area-text");
      if (!shape.empty() && own(find_by_id_attribute(view_.scene()->root, shape))) return true;
    }
  }
  return false;
}

bool CanvasSelectionHost::selectionHasGroup() const {
  if (!view_.sceneShown()) return false;
  for (std::uint64_t id : view_.selection()) {
    const svgscene::Node* node = view_.scene()->find(id);
    if (!node) continue;
    const std::string_view tag = svgscene::local_name(node->tag);
    if (tag == "g" || tag == "a") return true;
  }
  return false;
}

void CanvasSelectionHost::applyNativeSetAttr(std::string_view name, std::string_view domValue,
                                              std::string_view jsValue) {
  if (!view_.sceneShown() || view_.selection().empty()) return;
  // One transaction for the whole selection gives one undo step, labelled after the attribute.
  svgscene::Transaction tx = view_.scene()->begin(svgscene::attr_undo_label(name));
  for (std::uint64_t id : view_.selection()) tx.set_attr(id, name, domValue);
  tx.set_selection(view_.selection());
  view_.scene()->commit(tx);
  view_.invalidateDocPicture();
  // The newest applied step lies at `position - 1`; the test keeps an empty history from being
  // indexed at -1.
  const std::string label =
      view_.scene()->position > 0 ? view_.scene()->history[view_.scene()->position - 1].label : std::string();
  wexo_skiaproto_log("[SkiaProto] commit '" + label + "' (" + std::string(name) + "=" + std::string(domValue) +
                     ", undo depth now " + std::to_string(view_.scene()->position) + ")");
  if (view_.isSkiaMaster()) {
    view_.fireMasterCommit();
    view_.renderNow();
    return;
  }
  // A standalone scene: hand the change to whoever owns the document.
  std::vector<std::string> nids;
  for (std::uint64_t id : view_.selection()) {
    const svgscene::Node* node = view_.scene()->find(id);
    std::string nid = node ? node->attr("data-wexo-nid") : std::string();
    if (nid.empty()) {
      wexo_skiaproto_log("[SkiaProto][write-back] node " + std::to_string(id) +
                         " not seeded (no data-wexo-nid) — set_attr stays LOCAL");
      // Such a node keeps the new value in this scene, but the owner is not told of it, having no
      // nid to know it by.
      continue;
    }
    nids.push_back(std::move(nid));
  }
  if (view_.onNativeSetAttr && !nids.empty()) {
    wexo_skiaproto_log("[SkiaProto][write-back] set_attr -> JS: " + std::to_string(nids.size()) + " nid(s) " +
                       std::string(name) + "=" + std::string(jsValue));
    view_.onNativeSetAttr(nids, std::string(name), std::string(jsValue));
  }
  view_.renderNow();
}

// Remembers the nid first and tries to select its node at once. If the node is not in the tree
// yet, the nid waits for selectPendingCreated.
void CanvasSelectionHost::selectCreatedNid(std::string_view nid) {
  pendingCreatedNid_ = std::string(nid);
  if (!view_.sceneShown() || nid.empty()) return;
  const svgscene::Node* node = find_by_nid(view_.scene()->root, nid);
  if (!node) return;
  selection_.set({node->id});
  // Marks the nid as already known to the window, so the next report does not send it back.
  selection_.known({std::string(nid)});
  pendingCreatedNid_.clear();
  view_.renderNow();
}

}  // namespace skiabridge

namespace skiabridge {

// Second try for a nid that selectCreatedNid could not resolve. While the node is still absent the
// nid is kept, so this can be called again; once found, it is selected without a report. Drawing
// is left to the caller.
void CanvasSelectionHost::selectPendingCreated() {
  if (pendingCreatedNid_.empty() || !view_.scene()) return;
  const svgscene::Node* node = find_by_nid(view_.scene()->root, pendingCreatedNid_);
  if (!node) return;
  selection_.set({node->id});
  selection_.known({pendingCreatedNid_});
  pendingCreatedNid_.clear();
}

}  // namespace skiabridge
