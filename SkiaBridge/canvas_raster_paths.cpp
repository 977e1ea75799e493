// The raster face's paths over the bound paths scene: the outlines, type and
// placed art drawn over the composite, the path marquee, hit tests of raster
// paths and path creation from the pen and shape tools.

#include "SkiaBridge/canvas_raster_paths.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/paths_job.h"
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

bool CanvasRasterPaths::divuzToolIsPathFamily() const {
  static const char* const kTools[] = {"path", "addanchor", "delanchor", "convertanchor", "directselect"};
  return std::any_of(std::begin(kTools), std::end(kTools), [&](const char* t) { return view_.activeTool() == t; });
}

bool CanvasRasterPaths::divuzToolIsTextFamily() const {
  static const char* const kTools[] = {"text", "textparagraph", "textparagraphskia", "textpath", "textpencil"};
  return std::any_of(std::begin(kTools), std::end(kTools), [&](const char* t) { return view_.activeTool() == t; });
}

// Each outline is laid down under the camera but stroked after the camera is taken off again, so
// its position follows the zoom and its line width does not. The context must arrive in device
// pixels, with no camera applied, since the camera is added here per path.
void CanvasRasterPaths::divuzDrawPathsOverlay(cairo_t* cr) {
  if (!view_.divuzDocument() || !cr || !view_.scene()) return;
  const svgscene::Node* root = view_.scene()->svg_root();
  if (!root || root->children.empty()) return;
  std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
  // Without a model the active id stays empty, and only selected or edited paths can be outlined.
  const std::string active = model ? model->pathsJob().activePathId() : std::string();
  const bool pathFamily = divuzToolIsPathFamily();
  RasterShapeAnchors& anchors = view_.rasterHost().tools().shapeAnchors();
  const double s = view_.backingScale();
  const cairo_matrix_t m = view_.cameraMatrix();
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  // The picture's pixel edges lie on device pixel edges, and so do paths
  // along them: moved half a device pixel, their outline covers one pixel
  // row instead of half of two.
  cairo_translate(cr, 0.5, 0.5);
  for (const svgscene::Node& item : root->children) {
    if (!is_path_item(item)) continue;
    const std::string d = item.attr("d");
    if (d.empty() || is_hidden_vector_mask(*view_.divuzDocument(), item)) continue;
    // A drag of its anchors draws the path's draft instead.
    if (item.id == anchors.draftNode()) continue;
    // The test for an empty active id matters: without it, paths that carry no "id" would compare
    // equal to "no active path" and all be outlined. The path under anchor editing is matched by
    // its numeric node id instead.
    const bool isActive = (!active.empty() && item.attr("id") == active) ||
                          (anchors.active() && item.id == anchors.session().pathEditNode);
    // The scene's selection counts only while a path-family tool is in use; the active path and
    // the one being edited are outlined under other tools too.
    const bool selected =
        pathFamily && std::find(view_.selection().begin(), view_.selection().end(), item.id) != view_.selection().end();
    if (!isActive && !selected) continue;
    svgscene::PathData path;
    if (!photodoc::path_from_path_data(d, &path)) continue;
    cairo_new_path(cr);
    cairo_save(cr);
    // The camera goes inside the half-pixel shift, so the shift is not scaled by the zoom: at 4x
    // with no pan, document x 10 lands on device x 40.5. Cairo keeps path points in device space,
    // so the restore after the append leaves them in place and only resets the pen.
    cairo_transform(cr, &m);
    svgscene::append_cairo_path(cr, path);
    cairo_restore(cr);
    stroke_shape_path_outline(cr, s);
  }
  // Ends the half-pixel shift before the grips are drawn; they get the camera and the backing
  // scale as arguments.
  cairo_restore(cr);
  // The grips of the shape-layer path being edited, over its outline.
  anchors.drawOverlay(cr, m, s);
}

void CanvasRasterPaths::divuzDrawTextOverlay(cairo_t* cr) {
  divuzDrawItems(cr, [](const svgscene::Node& item) { return item.kind == svgscene::ElementKind::text; });
}

void CanvasRasterPaths::divuzDrawArtOverlay(cairo_t* cr) {
  divuzDrawItems(cr, [](const svgscene::Node& item) {
    if (item.kind == svgscene::ElementKind::text || item.tag == "defs") return false;
    // Paths marked with "data-bq-kind" stay out of the art pass, while a path without that mark is
    // drawn as art. Text is left to divuzDrawTextOverlay, so no top-level item is drawn by both
    // passes.
    if (item.kind == svgscene::ElementKind::path && !item.attr("data-bq-kind").empty()) return false;
    return !svgscene::is_guides_layer(item);
  });
}

// The predicate sees only the direct children of the svg root, so a text inside a group does not
// match the text pass; the group is offered as one item. The accepted ids are gathered first and
// rendered in a single call.
void CanvasRasterPaths::divuzDrawItems(cairo_t* cr, const std::function<bool(const svgscene::Node&)>& wanted) {
  if (!view_.divuzDocument() || !view_.scene() || !view_.sceneRenderer() || !cr) return;
  const svgscene::Node* root = view_.scene()->svg_root();
  if (!root) return;
  std::unordered_set<std::uint64_t> ids;
  for (const svgscene::Node& item : root->children) {
    if (is_element(item) && wanted(item)) ids.insert(item.id);
  }
  if (ids.empty()) return;
  view_.sceneRenderer()->render_subset(cr, &ids, 2, svgscene::Rect{}, nullptr, 0, 0);
}

void CanvasRasterPaths::divuzDrawPathMarquee(cairo_t* cr, double fromX, double fromY, double toX, double toY) {
  if (!cr) return;
  draw_marquee(cr, view_.cameraMatrix(), view_.backingScale(), view_.antsPhaseForCycle(5), {fromX, fromY}, {toX, toY});
}

// Once no path is active, or the model is gone, a selection left in the paths scene is emptied.
// The redraw is requested in either case, because the outlines follow the active id.
void CanvasRasterPaths::divuzActivePathDidChange() {
  std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
  if (view_.divuzDocument() && (!model || model->pathsJob().activePathId().empty()) && !view_.selection().empty()) {
    selection_.set({});
  }
  view_.setNeedsRender();
}

std::string CanvasRasterPaths::divuzPathIdAtDocX(double x, double y) {
  if (!view_.divuzDocument() || !view_.scene()) return {};
  return raster_path_id_at(*view_.scene(), *view_.divuzDocument(), x, y,
                           raster_path_tolerance(view_.backingScale(), view_.cameraMatrix()));
}

// Takes the same press in two spaces: `view` for the grips, `world` (document coordinates) for the
// paths. Grips are asked first, then raster paths, and last the hit index for whatever else the
// scene holds. The index is asked for strokes and not for areas, so a press well inside a filled
// object is not claimed through it.
bool CanvasRasterPaths::divuzPathsClaimPressAtView(WexoPoint view, WexoPoint world) {
  if (!view_.scene() || !view_.hitIndex()) return false;
  if (divuzPathEditGripHitAtView(view)) return true;
  if (!divuzPathIdAtDocX(world.x, world.y).empty()) return true;
  svgscene::HitOptions options;
  options.report_target = false;
  options.scale = view_.cameraMatrix().xx;
  options.tolerance = 3;
  options.stroke = true;
  options.area = false;
  const svgscene::Hit hit = view_.hitIndex()->hit_test({world.x, world.y}, options);
  // An id of 0 means nothing was hit, and an id the scene cannot resolve is treated the same way.
  const svgscene::Node* node = hit.id != 0 ? view_.scene()->find(hit.id) : nullptr;
  if (node == nullptr) return false;
  // Guides never take a press from the raster tools.
  return node->attr("data-wexo-guide").empty();
}

// Not a pure query: a press that the paths do not claim also ends anchor editing and empties the
// selection. Binding comes first because the scene and hit index read afterwards must be those of
// the paths scene.
bool CanvasRasterPaths::divuzDirectSelectPressClaimedByPathsAtView(WexoPoint view, WexoPoint world) {
  view_.divuzEnsureBoundToPathsScene();
  if (!view_.scene() || !view_.hitIndex()) return false;
  if (divuzPathsClaimPressAtView(view, world)) return true;
  divuzDropPathSelection();
  return false;
}

bool CanvasRasterPaths::divuzPathEditGripHitAtView(WexoPoint view) {
  return view_.rasterHost().tools().shapeAnchors().gripHitAtView(view);
}

// Points can be selected in two separate places, the view's own path edit state and the raster
// face's shape anchors; either one is enough.
bool CanvasRasterPaths::divuzPathEditHasSelectedPoints() const {
  return view_.pathEditState().selectedCount > 0 || view_.rasterHost().tools().shapeAnchors().selectedCount() > 0;
}

bool CanvasRasterPaths::divuzDirectSelectHasVectorSelection() const {
  return view_.rasterHost().tools().shapeAnchors().active() || !view_.selection().empty();
}

std::int64_t CanvasRasterPaths::divuzSelectShapeAnchorsInDocRect(double left, double top, double right, double bottom,
                                                            bool additive) {
  if (!view_.divuzDocument()) return 0;
  return view_.rasterHost().rasterSelectShapeAnchors({left, top, right, bottom}, additive);
}

void CanvasRasterPaths::divuzDropPathSelection() {
  // Leaving the anchor edit is handled before the selection test, since an edit may be open with
  // nothing selected and its grips must still vanish from the screen at once.
  if (view_.rasterHost().tools().shapeAnchors().leave()) {
    view_.markFullRedraw();
    view_.renderNow();
  }
  if (!view_.scene() || view_.selection().empty()) return;
  selection_.set({});
  view_.emitSelectionChanged();
  view_.setNeedsRender();
}

// Resolves the active layer to the node of its vector mask path by comparing "id" attributes. It
// gives 0 for a missing or locked layer, a layer without a path id, an id found on no top-level
// path, and a mask that is hidden.
std::uint64_t CanvasRasterPaths::divuzActiveShapePathNode() {
  if (!view_.divuzDocument() || !view_.scene()) return 0;
  const photodoc::Layer* layer = view_.divuzDocument()->layers.find(view_.divuzDocument()->active_layer);
  if (!layer || layer->locked || !layer->vectorMaskPathId || layer->vectorMaskPathId->empty()) return 0;
  const svgscene::Node* root = view_.scene()->svg_root();
  if (!root) return 0;
  for (const svgscene::Node& item : root->children) {
    if (is_path_item(item) && item.attr("id") == *layer->vectorMaskPathId) {
      return is_hidden_vector_mask(*view_.divuzDocument(), item) ? 0 : item.id;
    }
  }
  return 0;
}

std::int64_t CanvasRasterPaths::divuzShapeLayerArrowPressAtView(WexoPoint view, WexoPoint world, bool white) {
  if (!view_.divuzDocument()) return 0;
  view_.divuzEnsureBoundToPathsScene();
  if (!view_.scene() || !view_.hitIndex()) return 0;
  const std::uint64_t shape = divuzActiveShapePathNode();
  if (shape == 0) return 0;
  if (divuzPathEditGripHitAtView(view)) return 1;
  // The white arrow accepts a press on anything the paths claim, while the other arrow goes on to
  // test the shape's own path alone.
  if (white) return divuzPathsClaimPressAtView(view, world) ? 2 : 3;
  const svgscene::Node* node = view_.scene()->find(shape);
  if (node == nullptr) return 0;
  // Test in the item's own coordinates; the tolerance stays in document
  // pixels.
  const svgscene::Mat3 w = svgscene::world_transform(*view_.scene(), shape);
  // Inverts the item's affine transform by hand. With scale 2 and an x offset of 10, the
  // determinant is 4 and the document point (30, 8) becomes (10, 4).
  const double det = w.a * w.d - w.b * w.c;
  svgscene::Point p{world.x, world.y};
  // A transform that flattens the item has no inverse; the point then stays in document
  // coordinates rather than being divided by a value near zero.
  if (std::abs(det) >= 1e-12) {
    const double x = p.x - w.e, y = p.y - w.f;
    p = {(w.d * x - w.c * y) / det, (-w.b * x + w.a * y) / det};
  }
  return raster_path_hit(node->attr("d"), p.x, p.y, raster_path_tolerance(view_.backingScale(), view_.cameraMatrix())) ? 2 : 3;
}

void CanvasRasterPaths::divuzCreatePathWithD(const std::string& d, bool select, const std::string& label) {
  std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
  if (!view_.divuzDocument() || d.empty() || !model) return;
  view_.divuzEnsureBoundToPathsScene();
  const std::string name = label.empty() ? std::string("Pen") : label;
  // Black on white stands in when no toolbox colour callback is set.
  std::uint32_t foreground = 0x000000, background = 0xFFFFFF;
  if (view_.rtToolboxColours) view_.rtToolboxColours(&foreground, &background);
  // The mask drops the top byte, so 0xFF336699 is passed as 0x336699. An empty id means that no
  // shape layer was made, and the same data then goes into the "work" path.
  std::string id = model->pathsJob().createShapeLayerWithPathData(d, foreground & 0xFFFFFFu, name);
  if (id.empty()) id = model->pathsJob().createPathWithData(d, "work", "", name);
  if (id.empty()) return;
  view_.markFullRedraw();
  model->pathsJob().setActivePathId(id);
  if (select) {
    // A lookup that yields 0 leaves the selection as it was, although the new path is already
    // active.
    if (const std::uint64_t node = divuzNodeIdForPathId(id)) {
      selection_.set({node});
    }
  }
  view_.setNeedsRender();
}

// Translates a path's "id" attribute into the scene's numeric node id. Only direct children of the
// svg root are searched, the first match wins, and 0 means none.
std::uint64_t CanvasRasterPaths::divuzNodeIdForPathId(const std::string& pathId) const {
  if (!view_.scene()) return 0;
  const svgscene::Node* root = view_.scene()->svg_root();
  if (!root) return 0;
  for (const svgscene::Node& item : root->children) {
    if (is_path_item(item) && item.attr("id") == pathId) return item.id;
  }
  return 0;
}

}  // namespace skiabridge
