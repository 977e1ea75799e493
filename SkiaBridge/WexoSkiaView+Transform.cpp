// The transform gestures' side of the canvas: the cage's grips and rotate
// zones under the pointer, the ghost of the selection, and the commit.

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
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
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Half the side of a grip's hit square, and how far outside a corner the
// rotate zone reaches (view points).
constexpr double kGripReach = 6.5;
constexpr double kRotateReach = 14;
// Half the side of the centre grip's hit square (view points).
constexpr double kCentreReach = 5.5;

svgscene::Point ghost_device(const cairo_matrix_t& m, svgscene::Point p) {
  cairo_matrix_transform_point(&m, &p.x, &p.y);
  return p;
}

// The outlines of the node and what it holds, each through its own world
// matrix, as world polylines.
void trace_ghost(std::vector<std::vector<svgscene::Point>>& lines, const svgscene::Node& root,
                 svgscene::TextEngine* engine, const svgscene::Node& node, const svgscene::Mat3& world, double tol,
                 int depth) {
  if (depth > 256) return;
  const bool element = node.type == svgscene::NodeType::element;
  const svgscene::PathData path = element ? svgscene::shape_path(node) : svgscene::PathData{};
  if (!path.segments.empty()) {
    for (svgscene::Polyline& line : svgscene::flatten(path, tol)) {
      if (line.size() < 2) continue;
      for (svgscene::Point& p : line) p = world.apply(p);
      lines.push_back(std::move(line));
    }
  } else if (element && engine && svgscene::local_name(node.tag) == "text") {
    // A text shows the box the canvas lays it out in, not its glyphs.
    svgscene::Rect box;
    if (te_text_local_box(root, *engine, node, &box) && !box.empty()) {
      lines.push_back({world.apply({box.x0, box.y0}), world.apply({box.x1, box.y0}), world.apply({box.x1, box.y1}),
                       world.apply({box.x0, box.y1}), world.apply({box.x0, box.y0})});
    }
  }
  for (const svgscene::Node& child : node.children) {
    trace_ghost(lines, root, engine, child, world * child.transform(), tol, depth + 1);
  }
}

}  // namespace

int WexoSkiaView::cageGripAt(WexoPoint view, std::string* dir) const {
  if (!sceneShown() || selection_.empty() || viewOptions_.bounding_box_hidden || toolIsCreation() ||
      toolIsDirectSelect() || activeTool_ == "scissor") {
    return 0;
  }
  const svgscene::Rect world = selectionCageBoxWorld();
  if (world.empty()) return 0;
  const cairo_matrix_t m = cameraMatrix();
  svgscene::Rect cage;
  for (svgscene::Point p : {svgscene::Point{world.x0, world.y0}, svgscene::Point{world.x1, world.y0},
                            svgscene::Point{world.x1, world.y1}, svgscene::Point{world.x0, world.y1}}) {
    cage.add(ghost_device(m, p));
  }
  const double k = backingScale();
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
  for (const Grip& g : grips) {
    if (std::abs(px - g.x) <= e && std::abs(py - g.y) <= e) {
      *dir = g.name;
      return 1;
    }
  }
  if (selection_.size() != 1) return 0;
  const bool outside = px < cage.x0 - k || px > cage.x1 + k || py < cage.y0 - k || py > cage.y1 + k;
  if (!outside) return 0;
  for (const Grip& g : {grips[0], grips[2], grips[5], grips[7]}) {
    const double d = std::hypot(px - g.x, py - g.y);
    if (d > e && d <= kRotateReach * k) {
      *dir = g.name;
      return 2;
    }
  }
  return 0;
}

bool WexoSkiaView::selectionRotated() const {
  if (!scene_) return false;
  for (std::uint64_t id : selection_) {
    const svgscene::Mat3 w = svgscene::world_transform(*scene_, id);
    if (std::abs(w.b) > 1e-9 || std::abs(w.c) > 1e-9) return true;
  }
  return false;
}

bool WexoSkiaView::scaleStrokes() const { return svgscene::scale_strokes(); }

void WexoSkiaView::drawSelectionGhost(cairo_t* cr, const cairo_matrix_t& camera, const svgscene::Mat3& g,
                                      GhostOutline& outline) {
  if (!scene_) return;
  const double tol = camera.xx > 1e-6 ? 0.5 / camera.xx : 0.5;
  // The scene does not change under a ghost: the outlines are flattened
  // once per gesture (and again when the zoom changes).
  if (outline.tolerance != tol) {
    outline.clear();
    outline.tolerance = tol;
    svgscene::TextEngine* engine = textEngine();
    for (std::uint64_t id : selection_) {
      const svgscene::Node* node = scene_->find(id);
      if (node) {
        trace_ghost(outline.lines, scene_->root, engine, *node, svgscene::world_transform(*scene_, id), tol, 0);
      }
    }
    // Coverage takes the greater value, so the order of the lines does not
    // show; in bands across the page they touch the mask's memory in turn
    // instead of all over it.
    const double band = 32 * tol * 2;
    std::stable_sort(outline.lines.begin(), outline.lines.end(), [band](const auto& a, const auto& b) {
      const double ra = std::floor(a[0].y / band), rb = std::floor(b[0].y / band);
      return ra != rb ? ra < rb : a[0].x < b[0].x;
    });
  }
  const svgscene::Mat3 device = svgscene::Mat3{camera.xx, camera.yx, camera.xy, camera.yy, camera.x0, camera.y0} * g;
  GhostLines lines(backingScale());
  lines.addPolylines(outline.lines, device);
  lines.paint(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
}

void WexoSkiaView::commitTransform(const TransformCommit& c) {
  if (!masterModel_ || !scene_ || selection_.empty()) return;
  bool dropped = false;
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
  const svgscene::Rect box = selectionBox();
  const std::vector<std::string> made = masterModel_->transforms().gestureCommit(selectionNids(&dropped), gesture);
  invalidateDocPicture();
  if (!made.empty()) {
    applySelectionNids(made);
    fireMasterCommit();
    emitSelectionChanged();
    if (onRecordGesture) {
      WexoGestureRecord record = gesture_record(c, box);
      record.nids = made;
      onRecordGesture(record);
    }
  }
  renderNow();
}

void WexoSkiaView::previewTransform(const svgscene::Mat3& world) {
  if (!masterModel_ || !scene_ || selection_.empty()) return;
  bool dropped = false;
  masterModel_->transforms().gesturePreview(selectionNids(&dropped), world);
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  renderNow();
}

void WexoSkiaView::dropTransformPreview() {
  if (!masterModel_ || !masterModel_->hasPreview()) return;
  masterModel_->transforms().closePreview();
  invalidateDocPicture();
  cacheDirtyFull_ = true;
}


}  // namespace skiabridge
