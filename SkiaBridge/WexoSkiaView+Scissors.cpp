// The scissors' side of the canvas: the pick under the pointer, the cut on
// the master and the hovered outline.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_hit_visitors.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Draws a white square centred on d with a blue outline. The fill keeps the path so that the
// stroke can use it again. Both sizes are in the context's own units, so callers multiply them by
// the backing scale.
void scissor_square(cairo_t* cr, svgscene::Point d, double side, double line) {
  cairo_rectangle(cr, d.x - side / 2, d.y - side / 2, side, side);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

}  // namespace



// Cuts through the master's path edits, which address the node by nid, so the target's node id is
// translated first. On false neither output has been written. On success pieces holds the new
// selection and second a node id or 0.
bool WexoSkiaView::scissorCut(const ScissorTarget& at, std::vector<std::uint64_t>* pieces, std::uint64_t* second) {
  if (!masterModel_ || !scene_) return false;
  const svgscene::Node* node = scene_->find(at.node);
  if (!node) return false;
  const std::string nid = node->attr("data-wexo-nid");
  // The camera matrix includes the backing scale, so dividing it out leaves the zoom: xx of 3 at a
  // scale of 2 gives 1.5. The floor prevents a division by zero, and the negated test below also
  // turns a NaN into 1.
  const double b = std::max(backingScale(), 1e-6);
  double zoom = cameraMatrix().xx / b;
  if (!(zoom > 1e-6)) zoom = 1;
  const VectorPathEdits::Cut cut = masterModel_->pathEdits().cutPath(nid, at.index, at.t, zoom);
  if (!cut.ok) return false;
  // This must run before pieces is filled: it resolves the returned nids to node ids and stores
  // them in selection_, which the next line copies out.
  applySelectionNids(cut.pieces);
  *pieces = selection_;
  *second = 0;
  if (!cut.second.empty()) {
    const std::vector<std::uint64_t> ids = masterModel_->masterNodeIdsForNids({cut.second});
    if (!ids.empty()) *second = ids[0];
  }
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  fireMasterCommit();
  emitSelectionChanged();
  return true;
}

// Points are taken to device space here by the node's world matrix and then the camera, rather
// than by the context's matrix. Zoom therefore moves the outline but never thickens its line.
void WexoSkiaView::drawScissorHover(cairo_t* cr, const cairo_matrix_t& camera, const ScissorTarget& at) {
  if (!scene_) return;
  const svgscene::Node* node = scene_->find(at.node);
  if (!node) return;
  const double b = backingScale();
  const svgscene::Mat3 w = svgscene::world_transform(*scene_, at.node);
  // Half a device pixel expressed in units before the camera: at xx of 4 the tolerance is 0.125. A
  // scale near zero falls back to 0.5 instead of dividing by it.
  const double tol = camera.xx > 1e-6 ? 0.5 / camera.xx : 0.5;
  auto device = [&](svgscene::Point p) {
    p = w.apply(p);
    cairo_matrix_transform_point(&camera, &p.x, &p.y);
    return p;
  };
  const svgscene::PathData path = svgscene::shape_path(*node);
  cairo_save(cr);
  cairo_new_path(cr);
  for (const svgscene::Polyline& line : svgscene::flatten(path, tol)) {
    if (line.size() < 2) continue;
    svgscene::Point p = device(line[0]);
    cairo_move_to(cr, p.x, p.y);
    for (std::size_t i = 1; i < line.size(); ++i) {
      p = device(line[i]);
      cairo_line_to(cr, p.x, p.y);
    }
  }
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
  cairo_set_line_width(cr, 1.5 * b);
  cairo_stroke(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Anchor squares appear only on nodes with a d attribute; other shapes show just their outline.
  // A close segment gets no square of its own.
  if (node->find_attr("d")) {
    for (const svgscene::PathSegment& s : path.segments) {
      if (s.kind != svgscene::SegmentKind::close) scissor_square(cr, device(svgscene::segment_end(s)), 4 * b, b);
    }
  }
  // The cut point skips the node's matrix that device() applies, because it is already in world
  // coordinates.
  svgscene::Point cut{at.cut.x, at.cut.y};
  cairo_matrix_transform_point(&camera, &cut.x, &cut.y);
  scissor_square(cr, cut, 6 * b, 1.5 * b);
  cairo_restore(cr);
}

}  // namespace skiabridge
