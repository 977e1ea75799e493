/*
 * Carries out the path and gradient tools' edits on the master's scene and draws the scissors'
 * hover. An edit that goes through follows one pattern: change the scene, mark the recorded
 * picture stale, ask for a full redraw, then announce the commit, with the selection set before it
 * is read back and reported last. A gradient drag keeps its preview as an open transaction held by
 * the master, and each gradient method closes that preview before it does its own work. Scene,
 * master and selection are references to the canvas's own, so they must outlive this object.
 */
#include "SkiaBridge/canvas_path_host.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Side and line are in device pixels. The fill preserves the path because the blue stroke needs
// the same square again.
void scissor_square(cairo_t* cr, svgscene::Point d, double side, double line) {
  cairo_rectangle(cr, d.x - side / 2, d.y - side / 2, side, side);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

}  // namespace

const svgscene::Scene* CanvasPathHost::masterScene() const { return master_.get() != nullptr ? scene_ : nullptr; }

bool CanvasPathHost::scissorCut(const ScissorTarget& at, std::vector<std::uint64_t>* pieces, std::uint64_t* second) {
  if (!master_ || !scene_) return false;
  const svgscene::Node* node = scene_->find(at.node);
  if (!node) return false;
  const std::string nid = node->attr("data-wexo-nid");
  const double b = std::max(view_.backingScale(), 1e-6);
  // View points per world unit: the camera's device scale without the display's backing scale, or
  // 1 where the camera has no usable scale.
  double zoom = view_.worldToDevice().a / b;
  if (!(zoom > 1e-6)) zoom = 1;
  const VectorPathEdits::Cut cut = master_->pathEdits().cutPath(nid, at.index, at.t, zoom);
  if (!cut.ok) return false;
  // This must come before the copy into `pieces`: selection_ refers to the canvas's selection,
  // which this call sets to the cut pieces.
  commits_.applySelectionNids(cut.pieces);
  *pieces = selection_;
  *second = 0;
  // `second` stays 0 when the cut made no second piece or its nid has no node id.
  if (!cut.second.empty()) {
    const std::vector<std::uint64_t> ids = master_->masterNodeIdsForNids({cut.second});
    if (!ids.empty()) *second = ids[0];
  }
  commits_.invalidateDocPicture();
  view_.markFullRedraw();
  commits_.fireMasterCommit();
  commits_.emitSelectionChanged();
  return true;
}

void CanvasPathHost::drawScissorHover(cairo_t* cr, const cairo_matrix_t& camera, const ScissorTarget& at) {
  if (!scene_) return;
  const svgscene::Node* node = scene_->find(at.node);
  if (!node) return;
  const double b = view_.backingScale();
  const svgscene::Mat3 w = svgscene::world_transform(*scene_, at.node);
  // Half a device pixel in world units, so curves look smooth at any zoom: a camera scale of 4
  // gives 0.125.
  const double tol = camera.xx > 1e-6 ? 0.5 / camera.xx : 0.5;
  // Takes a point from the node's own space through world to device pixels. The drawing is done in
  // device pixels, which is why widths and square sides are multiplied by the backing scale.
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
  // Keeps the edges of the small squares sharp; cairo_restore brings the former setting back.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Only nodes with path data of their own show their anchors; other shapes get the outline alone.
  // A close segment is skipped, since it returns to an anchor that is already there.
  if (node->find_attr("d")) {
    for (const svgscene::PathSegment& s : path.segments) {
      if (s.kind != svgscene::SegmentKind::close) scissor_square(cr, device(svgscene::segment_end(s)), 4 * b, b);
    }
  }
  // The cut point is already in world space, so it takes the camera alone and not the node's
  // transform.
  svgscene::Point cut{at.cut.x, at.cut.y};
  cairo_matrix_transform_point(&camera, &cut.x, &cut.y);
  scissor_square(cr, cut, 6 * b, 1.5 * b);
  cairo_restore(cr);
}

// Returns the id of the new path, or 0 when nothing was converted. The id is read from selection_,
// so the selection has to be applied to the made nids first.
std::uint64_t CanvasPathHost::convertLeafToPath(std::uint64_t id) {
  if (!master_ || !scene_) return 0;
  const svgscene::Node* node = scene_->find(id);
  if (!node || node->type != svgscene::NodeType::element) return 0;
  const std::string nid = node->attr("data-wexo-nid");
  // The conversion finds its node by nid, so a node without one cannot be converted.
  if (nid.empty()) return 0;
  const std::vector<std::string> made = master_->structure().convertToPath({nid});
  if (made.empty()) return 0;
  commits_.invalidateDocPicture();
  view_.markFullRedraw();
  commits_.applySelectionNids(made);
  commits_.fireMasterCommit();
  commits_.emitSelectionChanged();
  return selection_.empty() ? 0 : selection_.front();
}

void CanvasPathHost::gradientPreview(std::uint64_t gradient, const svgscene::GradientCoords& c) {
  if (!master_ || !scene_ || !scene_->find(gradient)) return;
  // Closing the previous preview first means that a drag, which calls this again and again, never
  // has two open at once.
  master_->transforms().closePreview();
  svgscene::Transaction tx = scene_->begin("gradtool-preview", true);
  const std::pair<const char*, const std::optional<double>*> values[] = {
      {"x1", &c.x1}, {"y1", &c.y1}, {"x2", &c.x2}, {"y2", &c.y2}, {"cx", &c.cx},
      {"cy", &c.cy}, {"r", &c.r},   {"fx", &c.fx}, {"fy", &c.fy}};
  for (const auto& [name, value] : values) {
    // A coordinate that is unset or not finite leaves its attribute as it stands.
    if (*value && std::isfinite(**value)) tx.set_attr(gradient, name, svgscene::format_coord5(**value));
  }
  if (c.gradient_units) tx.set_attr(gradient, "gradientUnits", *c.gradient_units);
  if (c.clear_transform) tx.set_attr(gradient, "gradientTransform", std::nullopt);
  // The transaction is handed to the master because it has to stay open after this call returns,
  // until closePreview ends it.
  master_->transforms().keepPreview(std::move(tx));
  commits_.invalidateDocPicture();
  view_.markFullRedraw();
  // Draws at once so that the gradient keeps up with the pointer.
  view_.renderNow();
}

void CanvasPathHost::dropGradientPreview() {
  // Without a preview there is nothing to take back, and the recorded picture stays valid.
  if (!master_ || !master_->hasPreview()) return;
  master_->transforms().closePreview();
  commits_.invalidateDocPicture();
  view_.markFullRedraw();
}

bool CanvasPathHost::commitGradientCoords(std::uint64_t gradient, const svgscene::GradientCoords& coords,
                                        std::uint64_t element, bool stroke) {
  if (!master_ || !scene_) return false;
  // The preview must be gone before the commit writes the same attributes, or the two would
  // overlap.
  master_->transforms().closePreview();
  const bool done = svgscene::gradient_commit_coords(*scene_, gradient, coords, {element},
                                                     stroke ? svgscene::PaintTarget::stroke
                                                            : svgscene::PaintTarget::fill);
  // The picture is refreshed even when the commit fails, because the preview it showed has just
  // been closed; only a commit that succeeded is announced.
  commits_.invalidateDocPicture();
  view_.markFullRedraw();
  if (done) commits_.fireMasterCommit();
  return done;
}

bool CanvasPathHost::createGradient(const std::vector<std::uint64_t>& elements, const std::string& colour,
                                  WexoPoint from, WexoPoint to) {
  if (!master_ || !scene_ || elements.empty()) return false;
  master_->transforms().closePreview();
  // The allocator works from this scene, so it is made after the preview is closed and just before
  // the id is used.
  svgscene::IdAllocator ids(*scene_);
  const std::string id = ids.next();
  // Several elements go through the multi commit with one shared id and line, a single one through
  // its own call.
  const svgscene::GradientToolResult r =
      elements.size() > 1
          ? svgscene::gradient_commit_multi(*scene_, elements, svgscene::PaintTarget::fill, colour, id, from.x,
                                            from.y, to.x, to.y)
          : svgscene::gradient_commit_single(*scene_, elements[0], svgscene::PaintTarget::fill, colour, id, from.x,
                                             from.y, to.x, to.y);
  commits_.invalidateDocPicture();
  view_.markFullRedraw();
  if (r.ok) {
    // Nodes made by the commit get their nids before the commit is announced, since edits such as
    // scissorCut and convertLeafToPath address nodes by nid.
    master_->masterSeedUnmarkedNids();
    commits_.fireMasterCommit();
  }
  return r.ok;
}

}  // namespace skiabridge
