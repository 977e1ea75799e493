// The raster face's paths: the raster model's paths scene bound as the
// canvas's scene, the outlines, type and placed art drawn over the
// composite, the path marquee, hit tests of raster paths and path creation
// from the pen and shape tools.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/ViewRepaintObserver.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/marquee_tool.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster_path_items.h"
#include "raster-engine/selection/path_coverage.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

namespace {

bool is_element(const svgscene::Node& node) { return node.type == svgscene::NodeType::element; }

bool is_path_item(const svgscene::Node& node) {
  return is_element(node) && node.kind == svgscene::ElementKind::path;
}

}  // namespace

void WexoSkiaView::divuzSetPathsScene(void* paths) {
  // Path editing names nodes of the scene it began in.
  if (paths != divuzPaths_) rasterTools_->shapeAnchors().leave();
  // The scene being replaced may be destroyed right after: let go of it now,
  // whether or not a document is bound.
  if (scene_ != nullptr && scene_ == divuzPaths_ && paths != divuzPaths_) {
    unbindScene(true);
    selection_.clear();
  }
  // Stored before the bind, which reads it. Without a document the pointer just waits here for a
  // later bind; a null one leaves the canvas with no scene.
  divuzPaths_ = paths;
  divuzEnsureBoundToPathsScene();
}

// Does nothing when the paths scene is already bound, so callers run it freely before they read
// scene_. When it does rebind, the selection is lost, because its ids name nodes of the scene that
// was left.
void WexoSkiaView::divuzEnsureBoundToPathsScene() {
  if (!divuz_) return;
  auto* paths = static_cast<svgscene::Scene*>(divuzPaths_);
  if (scene_ == paths) return;
  if (scene_) unbindScene(true);
  localScene_.reset();
  scene_ = paths;
  selection_.clear();
  if (!scene_) {
    setNeedsRender();
    return;
  }
  // Has to come before the renderer_ access below, as the services belong to the scene just bound.
  makeSceneServices(*scene_, true);
  // The paths scene never uses the GPU mesh road.
  renderer_->gpu_mesh = false;
  cacheDirtyFull_ = true;
  setNeedsRender();
}

// While one of these tools is active, divuzDrawPathsOverlay outlines the selected paths as well as
// the active one.
bool WexoSkiaView::divuzToolIsPathFamily() const {
  static const char* const kTools[] = {"path", "addanchor", "delanchor", "convertanchor", "directselect"};
  return std::any_of(std::begin(kTools), std::end(kTools), [&](const char* t) { return activeTool_ == t; });
}

bool WexoSkiaView::divuzToolIsTextFamily() const {
  static const char* const kTools[] = {"text", "textparagraph", "textparagraphskia", "textpath", "textpencil"};
  return std::any_of(std::begin(kTools), std::end(kTools), [&](const char* t) { return activeTool_ == t; });
}

// Strokes the outlines of paths that are direct children of the root; paths nested in groups are
// not visited. The active path and the one whose anchors are being edited are outlined under any
// tool, selected ones only under a path tool.
void WexoSkiaView::divuzDrawPathsOverlay(cairo_t* cr) {
  if (!divuz_ || !cr || !scene_) return;
  const svgscene::Node* root = scene_->svg_root();
  if (!root || root->children.empty()) return;
  std::shared_ptr<WexoDivuzModel> model = divuzModel();
  const std::string active = model ? model->pathsJob().activePathId() : std::string();
  const bool pathFamily = divuzToolIsPathFamily();
  RasterShapeAnchors& anchors = rasterTools_->shapeAnchors();
  const double s = backingScale();
  const cairo_matrix_t m = cameraMatrix();
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  // The picture's pixel edges lie on device pixel edges, and so do paths
  // along them: moved half a device pixel, their outline covers one pixel
  // row instead of half of two.
  cairo_translate(cr, 0.5, 0.5);
  for (const svgscene::Node& item : root->children) {
    if (!is_path_item(item)) continue;
    const std::string d = item.attr("d");
    if (d.empty() || is_hidden_vector_mask(*divuz_, item)) continue;
    // A drag of its anchors draws the path's draft instead.
    if (item.id == anchors.draftNode()) continue;
    // The test for an empty active id matters: without it, every path lacking an id attribute
    // would count as active when no path is.
    const bool isActive = (!active.empty() && item.attr("id") == active) ||
                          (anchors.active() && item.id == anchors.session().pathEditNode);
    const bool selected =
        pathFamily && std::find(selection_.begin(), selection_.end(), item.id) != selection_.end();
    if (!isActive && !selected) continue;
    svgscene::PathData path;
    if (!photodoc::path_from_path_data(d, &path)) continue;
    cairo_new_path(cr);
    // Cairo transforms points as they are added but takes the pen from the matrix in force when
    // stroking. Restoring before the stroke therefore keeps line widths in device pixels at any
    // zoom.
    cairo_save(cr);
    cairo_transform(cr, &m);
    svgscene::append_cairo_path(cr, path);
    cairo_restore(cr);
    // A translucent white line under a thinner dark one keeps the outline readable on light and
    // dark pictures. At backing scale 2 they are 6 and 2.5 pixels wide, leaving 1.75 pixels of
    // white on each side. The first stroke preserves the path for the second.
    cairo_set_line_width(cr, 3 * s);
    cairo_set_source_rgba(cr, 1, 1, 1, 190.0 / 255.0);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.25 * s);
    cairo_set_source_rgb(cr, 0x10 / 255.0, 0x10 / 255.0, 0x10 / 255.0);
    cairo_stroke(cr);
  }
  // Also ends the half-pixel shift, so the grips below are drawn without it.
  cairo_restore(cr);
  // The grips of the shape-layer path being edited, over its outline.
  anchors.drawOverlay(cr, m, s);
}

void WexoSkiaView::divuzDrawTextOverlay(cairo_t* cr) {
  divuzDrawItems(cr, [](const svgscene::Node& item) { return item.kind == svgscene::ElementKind::text; });
}

void WexoSkiaView::divuzDrawArtOverlay(cairo_t* cr) {
  divuzDrawItems(cr, [](const svgscene::Node& item) {
    // Text is drawn by divuzDrawTextOverlay, so it is left out here and no item is painted by
    // both.
    if (item.kind == svgscene::ElementKind::text || item.tag == "defs") return false;
    // A path carrying data-bq-kind is not art; one without it is drawn like any other placed item.
    if (item.kind == svgscene::ElementKind::path && !item.attr("data-bq-kind").empty()) return false;
    return !svgscene::is_guides_layer(item);
  });
}

// Collects the ids of the root's children that `wanted` accepts and has the renderer draw them in
// one call. An empty set returns early and never reaches the renderer.
void WexoSkiaView::divuzDrawItems(cairo_t* cr, const std::function<bool(const svgscene::Node&)>& wanted) {
  if (!divuz_ || !scene_ || !renderer_ || !cr) return;
  const svgscene::Node* root = scene_->svg_root();
  if (!root) return;
  std::unordered_set<std::uint64_t> ids;
  for (const svgscene::Node& item : root->children) {
    if (is_element(item) && wanted(item)) ids.insert(item.id);
  }
  if (ids.empty()) return;
  renderer_->render_subset(cr, &ids, 2, svgscene::Rect{}, nullptr, 0, 0);
}

void WexoSkiaView::divuzDrawPathMarquee(cairo_t* cr, double fromX, double fromY, double toX, double toY) {
  if (!cr) return;
  draw_marquee(cr, cameraMatrix(), backingScale(), antsPhaseForCycle(5), {fromX, fromY}, {toX, toY});
}

void WexoSkiaView::divuzActivePathDidChange() {
  std::shared_ptr<WexoDivuzModel> model = divuzModel();
  // With no active path left, the canvas selection goes too. It is held both here and in the
  // scene, and the two copies are cleared together.
  if (divuz_ && (!model || model->pathsJob().activePathId().empty()) && !selection_.empty()) {
    selection_.clear();
    if (scene_) scene_->selection.clear();
  }
  setNeedsRender();
}

std::string WexoSkiaView::divuzPathIdAtDocX(double x, double y) {
  if (!divuz_ || !scene_) return {};
  return raster_path_id_at(*scene_, *divuz_, x, y, raster_path_tolerance(backingScale(), cameraMatrix()));
}

// Tries the targets in turn: the grips of the path being edited, then raster paths, then strokes
// of other scene items. It changes no selection, unlike
// divuzDirectSelectPressClaimedByPathsAtView.
bool WexoSkiaView::divuzPathsClaimPressAtView(WexoPoint view, WexoPoint world) {
  if (!scene_ || !hit_) return false;
  if (divuzPathEditGripHitAtView(view)) return true;
  if (!divuzPathIdAtDocX(world.x, world.y).empty()) return true;
  svgscene::HitOptions options;
  options.report_target = false;
  options.scale = cameraMatrix().xx;
  options.tolerance = 3;
  options.stroke = true;
  // Areas are left out, so a press inside a filled item but away from its stroke stays with the
  // raster tools.
  options.area = false;
  const svgscene::Hit hit = hit_->hit_test({world.x, world.y}, options);
  const svgscene::Node* node = hit.id != 0 ? scene_->find(hit.id) : nullptr;
  if (node == nullptr) return false;
  // Guides never take a press from the raster tools.
  return node->attr("data-wexo-guide").empty();
}

// Not a pure query: it may rebind the scene, and a press that misses every path drops the path
// selection and ends anchor editing.
bool WexoSkiaView::divuzDirectSelectPressClaimedByPathsAtView(WexoPoint view, WexoPoint world) {
  divuzEnsureBoundToPathsScene();
  if (!scene_ || !hit_) return false;
  if (divuzPathsClaimPressAtView(view, world)) return true;
  divuzDropPathSelection();
  return false;
}

bool WexoSkiaView::divuzPathEditGripHitAtView(WexoPoint view) { return rasterTools_->shapeAnchors().gripHitAtView(view); }

// Calling this can rebind the canvas and clear its selection. The result is null without a raster
// document or a paths scene.
svgscene::Scene* WexoSkiaView::rasterPathsScene() {
  if (!divuz_) return nullptr;
  divuzEnsureBoundToPathsScene();
  return scene_ != nullptr && scene_ == divuzPaths_ ? scene_ : nullptr;
}

bool WexoSkiaView::divuzPathEditHasSelectedPoints() const {
  return pathEditState().selectedCount > 0 || rasterTools_->shapeAnchors().selectedCount() > 0;
}

// rasterKeyDown reads this to decide whether the white arrow's arrow keys move content or belong
// to path editing.
bool WexoSkiaView::divuzDirectSelectHasVectorSelection() const {
  return rasterTools_->shapeAnchors().active() || !selection_.empty();
}

std::int64_t WexoSkiaView::divuzSelectShapeAnchorsInDocRect(double left, double top, double right, double bottom,
                                                            bool additive) {
  if (!divuz_) return 0;
  return rasterSelectShapeAnchors({left, top, right, bottom}, additive);
}

std::int64_t WexoSkiaView::rasterSelectShapeAnchors(const svgscene::Rect& rect, bool additive) {
  if (!divuz_) return 0;
  RasterShapeAnchors& anchors = rasterTools_->shapeAnchors();
  // Read before the call because selecting anchors can begin or end the editing session. A repaint
  // is due if it was on at either moment, or old grips would stay on screen.
  const bool wasOn = anchors.active();
  const std::size_t count = anchors.selectInDocRect(rect, additive);
  if (wasOn || anchors.active()) {
    cacheDirtyFull_ = true;
    renderNow();
  }
  return static_cast<std::int64_t>(count);
}

void WexoSkiaView::divuzDropPathSelection() {
  // leave() answers true when there was a session to end; the grips are then wiped at once, even
  // if the selection below turns out to be empty.
  if (rasterTools_->shapeAnchors().leave()) {
    cacheDirtyFull_ = true;
    renderNow();
  }
  if (!scene_ || selection_.empty()) return;
  selection_.clear();
  scene_->selection.clear();
  emitSelectionChanged();
  setNeedsRender();
}

// Finds the root path that is the active layer's vector mask. It answers 0, meaning no node, for a
// locked layer, a layer without such a path, or a mask that is_hidden_vector_mask reports hidden.
std::uint64_t WexoSkiaView::divuzActiveShapePathNode() {
  if (!divuz_ || !scene_) return 0;
  const photodoc::Layer* layer = divuz_->layers.find(divuz_->active_layer);
  if (!layer || layer->locked || !layer->vectorMaskPathId || layer->vectorMaskPathId->empty()) return 0;
  const svgscene::Node* root = scene_->svg_root();
  if (!root) return 0;
  for (const svgscene::Node& item : root->children) {
    if (is_path_item(item) && item.attr("id") == *layer->vectorMaskPathId) {
      return is_hidden_vector_mask(*divuz_, item) ? 0 : item.id;
    }
  }
  return 0;
}

// Answers 0 when there is no shape path to work on, 1 on a grip, 2 on a path and 3 for a press
// that misses. For the white arrow any claimed path counts as a hit; for the black one only the
// active layer's own shape does.
std::int64_t WexoSkiaView::divuzShapeLayerArrowPressAtView(WexoPoint view, WexoPoint world, bool white) {
  if (!divuz_) return 0;
  divuzEnsureBoundToPathsScene();
  if (!scene_ || !hit_) return 0;
  const std::uint64_t shape = divuzActiveShapePathNode();
  if (shape == 0) return 0;
  if (divuzPathEditGripHitAtView(view)) return 1;
  if (white) return divuzPathsClaimPressAtView(view, world) ? 2 : 3;
  const svgscene::Node* node = scene_->find(shape);
  if (node == nullptr) return 0;
  // Test in the item's own coordinates; the tolerance stays in document
  // pixels.
  const svgscene::Mat3 w = svgscene::world_transform(*scene_, shape);
  const double det = w.a * w.d - w.b * w.c;
  svgscene::Point p{world.x, world.y};
  // Undoes the item's transform by inverting its matrix. With scale 2 and an offset of 10 in x,
  // world (30, 40) becomes (10, 20). A determinant near zero has no usable inverse, so the point
  // is then tested untransformed.
  if (std::abs(det) >= 1e-12) {
    const double x = p.x - w.e, y = p.y - w.f;
    p = {(w.d * x - w.c * y) / det, (-w.b * x + w.a * y) / det};
  }
  return raster_path_hit(node->attr("d"), p.x, p.y, raster_path_tolerance(backingScale(), cameraMatrix())) ? 2 : 3;
}

void WexoSkiaView::divuzCreatePathWithD(const std::string& d, bool select, const std::string& label) {
  std::shared_ptr<WexoDivuzModel> model = divuzModel();
  if (!divuz_ || d.empty() || !model) return;
  divuzEnsureBoundToPathsScene();
  const std::string name = label.empty() ? std::string("Pen") : label;
  std::uint32_t foreground = 0x000000, background = 0xFFFFFF;
  if (rtToolboxColours) rtToolboxColours(&foreground, &background);
  std::string id = model->pathsJob().createShapeLayerWithPathData(d, foreground & 0xFFFFFFu, name);
  // If no shape layer could be made, the same data is kept as a work path. Only when both calls
  // return an empty id does nothing change.
  if (id.empty()) id = model->pathsJob().createPathWithData(d, "work", "", name);
  if (id.empty()) return;
  cacheDirtyFull_ = true;
  model->pathsJob().setActivePathId(id);
  if (select) {
    // The node exists only if the bound scene already holds the new path; on 0 the earlier
    // selection stays.
    if (const std::uint64_t node = divuzNodeIdForPathId(id)) {
      selection_ = {node};
      if (scene_) scene_->selection = selection_;
    }
  }
  setNeedsRender();
}

std::uint64_t WexoSkiaView::divuzNodeIdForPathId(const std::string& pathId) const {
  if (!scene_) return 0;
  const svgscene::Node* root = scene_->svg_root();
  if (!root) return 0;
  for (const svgscene::Node& item : root->children) {
    if (is_path_item(item) && item.attr("id") == pathId) return item.id;
  }
  return 0;
}

}  // namespace skiabridge
