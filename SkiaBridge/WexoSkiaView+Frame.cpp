// What a vector frame shows: the document raster (or the outline view, the
// pixel preview, the live-move runs), the guides and the selection chrome.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/move_preview_runs.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Paints the parts of a vector frame with cairo in device pixels: the scene's content, then guides
// and selection marks mapped through the same camera matrix. The caches share one signal.
// invalidateDocPicture clears docPictureValid_, the next drawVectorContent raises
// docPictureEpoch_, and the rasters, edges and cage box are checked against that epoch. During a
// drag drawVectorContent also fills moveSelRasters_, which drawChrome reads to decide whether the
// cage is drawn, so content has to come before chrome in a frame.
constexpr unsigned kAccent = 0xFF4F80FF;
// Counted over the whole selection with all descendants. At 400 elements the true outlines are
// still drawn; from 401 on each shape gets only its bounding box.
constexpr int kHeavySelection = 400;

// Splits 0xAARRGGBB into cairo's 0 to 1 channels: 0xFF4F80FF gives red 79/255, green 128/255, blue
// 1 and alpha 1.
void set_argb(cairo_t* cr, unsigned argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

svgscene::Point to_device(const cairo_matrix_t& m, svgscene::Point p) {
  cairo_matrix_transform_point(&m, &p.x, &p.y);
  return p;
}

// The object a swatch would paint on drop: its box, two points wide.
void draw_swatch_drop_target(cairo_t* cr, const cairo_matrix_t& m, svgscene::Scene& scene, std::uint64_t id,
                             double b) {
  // An id no longer in the scene leaves the box empty, so nothing is drawn.
  const svgscene::Node* node = scene.find(id);
  const svgscene::Rect box = node ? svgscene::visual_bounds(scene, *node) : svgscene::Rect{};
  if (box.empty()) return;
  // All four corners are mapped, because under a rotating or skewing camera two opposite corners
  // would not give the full extent.
  svgscene::Rect dev;
  for (svgscene::Point p : {svgscene::Point{box.x0, box.y0}, svgscene::Point{box.x1, box.y0},
                            svgscene::Point{box.x1, box.y1}, svgscene::Point{box.x0, box.y1}}) {
    dev.add(to_device(m, p));
  }
  cairo_save(cr);
  cairo_set_line_width(cr, 2 * b);
  set_argb(cr, kAccent);
  // The rectangle is pushed out by half the line width, so the stroke stays outside the object.
  // With b = 2 and a left edge at 100, the line runs along 98 and covers 96 to 100.
  cairo_rectangle(cr, dev.x0 - b, dev.y0 - b, dev.x1 - dev.x0 + 2 * b, dev.y1 - dev.y0 + 2 * b);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Counts the node itself and everything below it; nodes that are not elements add nothing but
// their children are still visited.
int count_elements(const svgscene::Node& node) {
  int n = node.type == svgscene::NodeType::element ? 1 : 0;
  for (const svgscene::Node& child : node.children) n += count_elements(child);
  return n;
}

// Outlines of the node and its descendants as device polylines.
void add_outline(const svgscene::Node& node, const svgscene::Mat3& world, const cairo_matrix_t& m, double tol,
                 bool heavy, std::vector<std::vector<svgscene::Point>>& out) {
  if (node.type != svgscene::NodeType::element) return;
  svgscene::PathData path = svgscene::shape_path(node);
  // An element without a path of its own adds no line here, yet its children are still walked
  // below.
  if (!path.segments.empty()) {
    if (heavy) {
      svgscene::Rect box = svgscene::path_bounds(path);
      if (!box.empty()) {
        // The first corner is repeated as a fifth point to close the box, since the lines are
        // later drawn with plain moveTo and lineTo. The box is taken in local space and then
        // mapped, so it turns with a rotated shape.
        out.push_back({to_device(m, world.apply({box.x0, box.y0})), to_device(m, world.apply({box.x1, box.y0})),
                       to_device(m, world.apply({box.x1, box.y1})), to_device(m, world.apply({box.x0, box.y1})),
                       to_device(m, world.apply({box.x0, box.y0}))});
      }
    } else {
      for (const svgscene::Polyline& line : svgscene::flatten(path, tol)) {
        std::vector<svgscene::Point> device;
        device.reserve(line.size());
        for (svgscene::Point p : line) device.push_back(to_device(m, world.apply(p)));
        // Lines of fewer than two points are dropped here; drawSelectionEdges reads line[0]
        // without a check and relies on it.
        if (device.size() > 1) out.push_back(std::move(device));
      }
    }
  }
  for (const svgscene::Node& child : node.children) {
    // The parent's matrix stands on the left, so the child's own transform applies first. The
    // world passed in must therefore already hold the node's own transform.
    if (child.type == svgscene::NodeType::element) add_outline(child, world * child.transform(), m, tol, heavy, out);
  }
}

// Resets the matrix so that dx and dy count device pixels and a raster made at the camera is not
// scaled a second time. A null surface is skipped, which lets callers pass empty runs.
void paint_surface(cairo_t* cr, cairo_surface_t* surface, double dx, double dy) {
  if (!surface) return;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, surface, dx, dy);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

// Must follow any change to what the scene shows. The epoch is not raised here but at the next
// draw, so several calls between two frames cost one rebuild. The pixel preview image is left in
// place, as its own epoch check replaces it.
void WexoSkiaView::invalidateDocPicture() {
  docPictureValid_ = false;
  textMeasures_.caches().cage.drop();
  docRaster_.drop();
  outlineRaster_.drop();
  selEdgeValid_ = false;
}

// Draws under whatever transform cr already carries, so a caller painting straight to the frame
// applies the camera first.
void WexoSkiaView::drawWholeScene(cairo_t* cr, const svgscene::Rect& clip) {
  if (!renderer_) return;
  const double unit = nonScalingStrokeUnit();
  // A zero, negative or non-finite unit falls back to 1 before it reaches the renderer.
  renderer_->screen_unit = std::isfinite(unit) && unit > 0 ? unit : 1;
  svgscene::RenderResult result = renderer_->render(cr, clip);
  unsupportedCount_ = result.unresolved;
}

// The modes are tried in order and the first that applies returns: pixel preview, wireframe, moved
// selection, document raster. A drag under pixel preview or wireframe therefore never reaches the
// run rasters.
void WexoSkiaView::drawVectorContent(cairo_t* cr, const cairo_matrix_t& camera, int width, int height) {
  if (!scene_ || !renderer_) return;
  // The first draw after an invalidation starts a new epoch, which makes every raster stored under
  // the old number stale.
  if (!docPictureValid_) {
    docPictureValid_ = true;
    ++docPictureEpoch_;
  }
  if (options_.values().pixel_preview) {
    // One pixel per world unit, stretched without smoothing.
    const int w = std::max(static_cast<int>(std::ceil(ww_)), 1);
    const int h = std::max(static_cast<int>(std::ceil(wh_)), 1);
    // The camera is not part of the test, because the image is in world units: zooming and panning
    // reuse it.
    if (!ppImage_ || ppImageEpoch_ != docPictureEpoch_ || cairo_image_surface_get_width(ppImage_.get()) != w ||
        cairo_image_surface_get_height(ppImage_.get()) != h) {
      ppImage_.reset();
      // The product is taken in double, since w * h could overflow an int: 100000 by 100000 is 10
      // billion. Over the limit ppImage_ stays null and the scene is drawn directly below.
      if (static_cast<double>(w) * h <= 16384.0 * 16384.0) {
        if (svgscene::cairo::Surface image = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, w, h)) {
          const svgscene::cairo::Context pc(cairo_create(image.get()));
          // Brings the world point (wx_, wy_) to pixel (0, 0) of the image.
          cairo_translate(pc.get(), -wx_, -wy_);
          renderer_->screen_unit = 1;
          renderer_->render(pc.get(), svgscene::Rect{});
          ppImage_ = std::move(image);
          ppImageEpoch_ = docPictureEpoch_;
        }
      }
    }
    cairo_save(cr);
    cairo_transform(cr, &camera);
    if (ppImage_) {
      // Clips in world units, before the translation, to cut off what the rounding added: of 101
      // pixels for a width of 100.2, the last shows only its first fifth.
      cairo_rectangle(cr, wx_, wy_, ww_, wh_);
      cairo_clip(cr);
      cairo_translate(cr, wx_, wy_);
      cairo_set_source_surface(cr, ppImage_.get(), 0, 0);
      // The filter belongs to the source pattern, so it has to be set after the surface becomes
      // the source.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
    } else {
      drawWholeScene(cr, svgscene::Rect{});
    }
    cairo_restore(cr);
    return;
  }
  if (options_.values().wireframe) {
    // The world width that comes out as one point on screen. With a backing scale of 2 and
    // camera.xx of 4 it is 0.5 units, which the camera turns into 2 device pixels.
    const double ow = backingScale() / (camera.xx != 0 ? camera.xx : 1);
    // ensure is not given the line width, so a raster made with another width has to be dropped by
    // hand.
    if (outlineRasterWidth_ != ow) outlineRaster_.drop();
    outlineRasterWidth_ = ow;
    int ox = 0, oy = 0;
    cairo_surface_t* outline = outlineRaster_.ensure(
        docPictureEpoch_, camera, width, height,
        [this, ow](cairo_t* c, const svgscene::Rect& clip) {
          renderer_->outline_mode = true;
          renderer_->outline_width = ow;
          renderer_->render(c, clip);
          // The renderer is shared with the ordinary drawing, so both settings go back before
          // anything else renders.
          renderer_->outline_mode = false;
          renderer_->outline_width = 1;
        },
        &ox, &oy);
    paint_surface(cr, outline, ox, oy);
    return;
  }
  const SelectionDrag drag = tool_->selectionDrag();
  if (drag.moved) {
    ensureMovePreviewPictures();
    // May leave the rasters empty, for instance when the drag does not qualify; the document
    // raster is then drawn as usual.
    if (!moveSelRasters_.empty()) {
      // The offset is a displacement in world units, so only the linear part of the camera
      // applies. The camera's translation is already in the rasters: at xx = 2 without skew, 10
      // units move them 20 pixels.
      const double dx = camera.xx * drag.offset.x + camera.xy * drag.offset.y;
      const double dy = camera.yx * drag.offset.x + camera.yy * drag.offset.y;
      // Runs alternate from bottom to top, rest then selected, so objects lying above a moved one
      // still cover it. Only the selected rasters are shifted.
      for (std::size_t i = 0; i < moveSelRasters_.size(); ++i) {
        if (i < moveRestRasters_.size()) paint_surface(cr, moveRestRasters_[i].get(), 0, 0);
        paint_surface(cr, moveSelRasters_[i].get(), dx, dy);
      }
      // The extra rest run is what lies above the topmost selected run, so it is painted last.
      if (moveRestRasters_.size() > moveSelRasters_.size()) paint_surface(cr, moveRestRasters_.back().get(), 0, 0);
      return;
    }
  }
  int dx = 0, dy = 0;
  cairo_surface_t* doc = docRaster_.ensure(
      docPictureEpoch_, camera, width, height,
      [this](cairo_t* c, const svgscene::Rect& clip) { drawWholeScene(c, clip); }, &dx, &dy);
  if (doc) {
    paint_surface(cr, doc, dx, dy);
  } else {
    // With no raster to paint, the scene is drawn straight into the frame under the camera.
    cairo_save(cr);
    cairo_transform(cr, &camera);
    drawWholeScene(cr, svgscene::Rect{});
    cairo_restore(cr);
  }
}

// ---- Move preview ----

void WexoSkiaView::clearMovePreviewPictures() {
  moveRestRasters_.clear();
  moveSelRasters_.clear();
  movePreviewRecorded_ = false;
}

// Cuts the paint order into alternating runs of resting and selected objects and renders each into
// its own raster once. Later frames of the drag only shift those rasters instead of rendering the
// scene.
void WexoSkiaView::ensureMovePreviewPictures() {
  const cairo_matrix_t camera = cameraMatrix();
  // The runs are rasters at the camera they were made with: a zoom during
  // the drag makes them again.
  if (movePreviewRecorded_ &&
      (camera.xx != movePreviewCamera_.xx || camera.yy != movePreviewCamera_.yy ||
       camera.x0 != movePreviewCamera_.x0 || camera.y0 != movePreviewCamera_.y0)) {
    clearMovePreviewPictures();
  }
  if (movePreviewRecorded_ || !scene_ || !renderer_ || selection_.empty()) return;
  // Returns without setting the flag, so the test is made again each frame and recording can still
  // start once holdArmed turns true in mid-drag.
  if (!tool_->selectionDrag().holdArmed && !selectionHost_.selectionIsAllImages()) return;
  // Set before the work, so a recording that yields nothing is not tried again on every frame.
  movePreviewRecorded_ = true;
  movePreviewCamera_ = camera;
  std::unordered_set<std::uint64_t> moved(selection_.begin(), selection_.end());
  svgscene::PaintOrderMap order = renderer_->paint_order();
  std::vector<PaintRun> runs;
  // The set removes duplicate ids but has no order, so the runs are handed to move_preview_runs
  // unsorted. Ids without a place in the paint order are left out.
  for (std::uint64_t id : moved) {
    auto it = order.find(id);
    if (it != order.end()) runs.push_back({it->second.first, it->second.end});
  }
  MovePreviewRuns plan = move_preview_runs(std::move(runs));
  const int width = static_cast<int>(drawablePxW_);
  const int height = static_cast<int>(drawablePxH_);
  // Renders one run at full drawable size. An empty run or a failed surface gives null, which
  // still takes its place in the vector so that rest and selected keep matching indexes.
  auto record = [&](const PaintRun& run, int mode) -> svgscene::cairo::Surface {
    if (run.first >= run.second || width < 1 || height < 1) return nullptr;
    svgscene::cairo::Surface surface = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
    if (!surface) return nullptr;
    const svgscene::cairo::Context cr(cairo_create(surface.get()));
    cairo_transform(cr.get(), &camera);
    renderer_->render_subset(cr.get(), &moved, mode, svgscene::Rect{}, &order, run.first, run.second);
    return surface;
  };
  // Relies on plan.rest being at least as long as plan.selected, its last entry being the run
  // above them all.
  for (std::size_t i = 0; i < plan.selected.size(); ++i) {
    moveRestRasters_.push_back(record(plan.rest[i], 1));
    moveSelRasters_.push_back(record(plan.selected[i], 2));
  }
  if (!plan.rest.empty()) moveRestRasters_.push_back(record(plan.rest.back(), 1));
  // all_of is also true for an empty list, so a plan without selected runs ends here too.
  if (std::all_of(moveSelRasters_.begin(), moveSelRasters_.end(), [](const svgscene::cairo::Surface& s) { return !s; })) {
    clearMovePreviewPictures();
    // Clearing reset the flag; it is set again so that the failed recording stands until the
    // rasters are cleared or the camera changes.
    movePreviewRecorded_ = true;
  }
}

// ---- Guides ----

void WexoSkiaView::drawSceneGuides(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!scene_ || options_.values().guides_hidden) return;
  const svgscene::Node* layer = guides_layer_of(scene_->root);
  if (!layer || guides_layer_hidden(*layer)) return;
  drawGuides(cr, furnitureFrame(camera), *layer, svgscene::world_transform(*scene_, layer->id), options_.guideOverride());
}

// Finds the guide nearest to a point given in view points. The out parameters may be null and stay
// untouched when nothing is hit.
bool WexoSkiaView::guideHitAtView(WexoPoint view, std::string* id, std::string* kind, double* coord) const {
  if (!scene_ || options_.guidesLocked()) return false;
  const svgscene::Node* layer = guides_layer_of(scene_->root);
  if (!layer || guides_layer_hidden(*layer)) return false;
  const svgscene::Mat3 t = svgscene::world_transform(*scene_, layer->id);
  const cairo_matrix_t m = cameraMatrix();
  const double b = backingScale();
  // The reach in view points, the same at any zoom. It shrinks to each closer guide; since the
  // test is <=, a distance of exactly 5 hits and a tie goes to the later guide.
  double best = 5;
  bool found = false;
  for (const svgscene::Node& guide : layer->children) {
    if (guide.type != svgscene::NodeType::element) continue;
    const std::string gk = guide.attr("data-wexo-guide");
    const std::string gid = guide.attr("id");
    if (gk.empty() || gid.empty()) continue;
    const double x1 = guide.num_attr("x1", 0), y1 = guide.num_attr("y1", 0);
    const double x2 = guide.num_attr("x2", 0), y2 = guide.num_attr("y2", 0);
    svgscene::Point a = to_device(m, t.apply({x1, y1}));
    svgscene::Point c = to_device(m, t.apply({x2, y2}));
    // Device pixels back to view points: at a backing scale of 2, x = 240 becomes 120.
    a = {a.x / b, a.y / b};
    c = {c.x / b, c.y / b};
    const double vx = c.x - a.x, vy = c.y - a.y;
    const double len2 = vx * vx + vy * vy;
    svgscene::Point q = a;
    // A guide of no length would divide by zero, so its start point is measured instead.
    if (len2 > 1e-12) {
      // Projects the point on the segment and clamps to its ends. For a guide from (0, 0) to (100,
      // 0) and a point at (30, 4), t01 is 0.3, q is (30, 0) and the distance of 4 hits.
      const double t01 = std::clamp(((view.x - a.x) * vx + (view.y - a.y) * vy) / len2, 0.0, 1.0);
      q = {a.x + vx * t01, a.y + vy * t01};
    }
    const double d = std::hypot(view.x - q.x, view.y - q.y);
    if (d <= best) {
      best = d;
      found = true;
      if (id) *id = gid;
      if (kind) *kind = gk;
      // The raw attribute in the layer's own coordinates, not the mapped position.
      if (coord) *coord = gk == "v" ? x1 : y1;
    }
  }
  return found;
}

// ---- Chrome ----

void WexoSkiaView::drawChrome(cairo_t* cr, const cairo_matrix_t& m) {
  if (!scene_ || displayOnly_ || hasDocument()) return;
  const double b = backingScale();
  // Edges go first so that the cage and its grips lie on top of them.
  drawSelectionEdges(cr, m);
  if (drops_.swatchDropValid()) draw_swatch_drop_target(cr, m, *scene_, drops_.swatchDropNode(), b);
  const SelectionDrag drag = tool_->selectionDrag();
  // True only if the content pass has made run rasters; the cage is then left out.
  const bool liveMove = drag.moved && !moveSelRasters_.empty();
  // The scene itself shows a live resize: the box is the gesture's, bare.
  // The previewed scene's own box would stretch strokes that keep their width.
  SelectTool* select = toolAs<SelectTool>();
  const bool liveResize = select != nullptr && select->resize().resizing() && select->resize().dragIsLive();
  if (!options_.values().bounding_box_hidden && !toolIsCreation() && !toolIsDirectSelect() && activeTool_ != "scissor" &&
      !selection_.empty() && !liveMove) {
    svgscene::Rect box = liveResize ? select->resize().inkBox() : selectionCageBoxWorld();
    // The cage box does not include the drag, so a move without run rasters shifts it here, in
    // world units.
    if (drag.moved && !box.empty()) {
      box.x0 += drag.offset.x;
      box.x1 += drag.offset.x;
      box.y0 += drag.offset.y;
      box.y1 += drag.offset.y;
    }
    if (!box.empty()) {
      svgscene::Rect dev;
      for (svgscene::Point p : {svgscene::Point{box.x0, box.y0}, svgscene::Point{box.x1, box.y0},
                                svgscene::Point{box.x1, box.y1}, svgscene::Point{box.x0, box.y1}}) {
        dev.add(to_device(m, p));
      }
      cairo_save(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_line_width(cr, b);
      set_argb(cr, kAccent);
      cairo_rectangle(cr, dev.x0, dev.y0, dev.x1 - dev.x0, dev.y1 - dev.y0);
      cairo_stroke(cr);
      const double side = 5 * b;
      // Grip centres at both ends and the middle: a box from 100 to 300 gives 100, 200 and 300.
      // With b = 2 each grip is 10 pixels wide, so the first spans 95 to 105.
      const double xs[3] = {dev.x0, (dev.x0 + dev.x1) / 2, dev.x1};
      const double ys[3] = {dev.y0, (dev.y0 + dev.y1) / 2, dev.y1};
      for (int row = 0; row < 3 && !liveResize; ++row) {
        for (int col = 0; col < 3; ++col) {
          cairo_rectangle(cr, xs[col] - side / 2, ys[row] - side / 2, side, side);
          if (row == 1 && col == 1) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            // Keeps the path after the white fill, so the stroke below still has the centre grip
            // to outline.
            cairo_fill_preserve(cr);
            set_argb(cr, kAccent);
          }
          cairo_stroke(cr);
        }
      }
      cairo_restore(cr);
    }
    if (!liveResize) drawTextBaselines(cr, m);
  }
  // Outside the selection test, so a tool draws its overlay with nothing selected, and above the
  // rest of the chrome.
  tool_->drawOverlay(cr, m);
}

// Strokes the outlines of the selected objects from a cached set of paths, rebuilt when the scene,
// the selection or the camera changes. Nothing is drawn once a drag has moved.
void WexoSkiaView::drawSelectionEdges(cairo_t* cr, const cairo_matrix_t& m) {
  if (!scene_ || hasDocument() || options_.values().selection_edges_hidden || toolIsCreation() ||
      tool_->selectionDrag().moved) {
    return;
  }
  if (selection_.empty()) return;
  cairo_save(cr);
  cairo_set_line_width(cr, backingScale());
  set_argb(cr, kAccent);
  // The epoch alone is not enough: after an invalidation it keeps its old number until the content
  // is drawn again, so docPictureValid_ must hold too.
  const bool hit = selEdgeValid_ && docPictureValid_ && selEdgeEpoch_ == docPictureEpoch_ &&
                   selEdgeSel_ == selection_ && selEdgeCamA_ == m.xx && selEdgeCamE_ == m.x0 && selEdgeCamF_ == m.y0;
  if (!hit) {
    // Half a device pixel in world units: at m.xx = 4 it is 0.125. A scale near zero or below uses
    // 0.5 instead of a huge or negative tolerance.
    const double tol = m.xx > 1e-6 ? 0.5 / m.xx : 0.5;
    int elements = 0;
    for (std::uint64_t id : selection_) {
      if (const svgscene::Node* node = scene_->find(id)) elements += count_elements(*node);
    }
    // Decided once for the whole selection, so boxes and true outlines are not mixed.
    const bool heavy = elements > kHeavySelection;
    std::vector<std::vector<svgscene::Point>> paths;
    for (std::uint64_t id : selection_) {
      const svgscene::Node* node = scene_->find(id);
      if (!node) continue;
      add_outline(*node, svgscene::world_transform(*scene_, id), m, tol, heavy, paths);
    }
    // The edges of a large selection are too many for cairo's stroker in a
    // frame; their mask is kept for the frames until the cache goes stale.
    selEdgePaths_ = GhostLines(backingScale());
    for (const auto& line : paths) {
      selEdgePaths_.moveTo(line[0]);
      for (std::size_t i = 1; i < line.size(); ++i) selEdgePaths_.lineTo(line[i]);
    }
    selEdgeEpoch_ = docPictureEpoch_;
    selEdgeSel_ = selection_;
    selEdgeCamA_ = m.xx;
    selEdgeCamE_ = m.x0;
    selEdgeCamF_ = m.y0;
    // Paths built while the picture is stale serve this frame only and are made again at the next.
    selEdgeValid_ = docPictureValid_;
  }
  selEdgePaths_.paint(cr, ((kAccent >> 16) & 0xFF) / 255.0, ((kAccent >> 8) & 0xFF) / 255.0, (kAccent & 0xFF) / 255.0);
  cairo_restore(cr);
}

namespace {

// One line of point text: where its baseline starts, its anchor and its text.
struct BaselineChunk {
  // The anchor point in the text's local coordinates; depending on text_anchor it is the start,
  // middle or end of the line.
  double x = 0;
  double y = 0;
  std::string text;
};

// The chunks of a text element: a new one wherever a tspan gives x or y.
void collect_chunks(const svgscene::Node& node, std::vector<BaselineChunk>& chunks) {
  // Needs at least one chunk in the list, as text is added to chunks.back(); the caller seeds it
  // with the element's own x and y.
  for (const svgscene::Node& child : node.children) {
    if (child.type == svgscene::NodeType::text) {
      chunks.back().text += svgscene::decode_char_refs(child.text);
    } else if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "tspan") {
      if (child.find_attr("x") || child.find_attr("y")) {
        // A missing coordinate is taken from the chunk before: after (10, 20), a tspan with only y
        // = 34 starts at (10, 34).
        chunks.push_back({child.num_attr("x", chunks.back().x), child.num_attr("y", chunks.back().y), {}});
      }
      collect_chunks(child, chunks);
    }
  }
}

}  // namespace

void WexoSkiaView::drawTextBaselines(cairo_t* cr, const cairo_matrix_t& m) {
  if (!scene_ || selection_.empty() || options_.values().selection_edges_hidden || tool_->selectionDrag().moved) return;
  const double b = backingScale();
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  set_argb(cr, kAccent);
  // Keeps a text from being drawn twice when both it and its area frame are selected.
  std::unordered_set<std::uint64_t> done;
  for (std::uint64_t id : selection_) {
    const svgscene::Node* node = scene_->find(id);
    if (!node) continue;
    // The frame of area text stands for its text.
    if (svgscene::local_name(node->tag) != "text") {
      const std::string text_id = node->attr("data-wexo-area-text");
      const svgscene::Node* text = text_id.empty() ? nullptr : find_by_id_attribute(scene_->root, text_id);
      if (!text || svgscene::local_name(text->tag) != "text") continue;
      node = text;
    }
    if (!done.insert(node->id).second) continue;
    // Made when text is first selected: it loads the fonts.
    svgscene::TextEngine* engine = textMeasures_.engine();
    // Without an engine no text can be measured, so the loop ends, and the cairo state is still
    // restored below.
    if (!engine) break;
    const bool area = node->find_attr("data-wexo-area") != nullptr;
    // The style as the renderer resolves it down the tree.
    svgscene::ComputedStyle style;
    // Walks down the node path, each step resolving against the style before it, so inherited font
    // settings reach the text.
    for (const svgscene::Node* step : svgscene::node_path(scene_->root, node->id)) {
      style = svgscene::resolve_style(style, *step);
    }
    const svgscene::TextFont font = svgscene::renderer::font_of(style);
    const svgscene::Mat3 world = svgscene::world_transform(*scene_, node->id);
    std::vector<BaselineChunk> chunks{{node->num_attr("x", 0), node->num_attr("y", 0), {}}};
    collect_chunks(*node, chunks);
    bool drew = false;
    for (const BaselineChunk& chunk : chunks) {
      if (chunk.text.empty()) continue;
      const double width = engine->advance(chunk.text, font);
      // Written as a negation so that a NaN width is skipped as well.
      if (!(width > 0)) continue;
      // Turns the anchor into the left end. For x = 100 and width 40: anchor 1 starts at 80,
      // anchor 2 at 60, others at 100.
      const double start = style.text_anchor == 1 ? chunk.x - width / 2 : style.text_anchor == 2 ? chunk.x - width : chunk.x;
      const svgscene::Point a = to_device(m, world.apply({start, chunk.y}));
      const svgscene::Point c = to_device(m, world.apply({start + width, chunk.y}));
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, c.x, c.y);
      drew = true;
    }
    // Strokes all lines of this text together and empties the path, so the square below is filled
    // alone.
    cairo_stroke(cr);
    if (drew && !area) {
      const svgscene::Point o = to_device(m, world.apply({chunks.front().x, chunks.front().y}));
      const double side = 5 * b;
      cairo_rectangle(cr, o.x - side / 2, o.y - side / 2, side, side);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// Returns the box without any drag offset, which drawChrome adds itself. The cache is asked with
// the epoch and the selection, and the lambda supplies the ink box.
svgscene::Rect WexoSkiaView::selectionCageBoxWorld() const {
  if (!scene_ || selection_.empty()) return {};
  // The cage holds what is drawn, strokes included, so its grips sit on the ink.
  return textMeasures_.caches().cage.get(docPictureValid_, docPictureEpoch_, selection_, [this] { return selectionHost_.selectionInkBox(); });
}

// Bounds of the geometry, where the cage uses the ink box with strokes.
svgscene::Rect WexoSkiaView::selectionWorldBBox() const {
  if (!scene_) return {};
  return wexo_selection_world_bounds(scene_->root, selection_, WorldBounds::geometry);
}

// ---- Marching ants ----

bool WexoSkiaView::antsActive() const {
  return tool_->overlayAnimates() || divuzAntsShown() || (divuz_ != nullptr && raster_.tools().overlayAnimates());
}

float WexoSkiaView::antsPhaseForCycle(double cycle) const {
  using namespace std::chrono;
  // The phase comes from the steady clock, not from a frame count, so its speed does not depend on
  // the frame rate. It runs through the cycle twice a second: at 10.3 s the fraction of 20.6 is
  // 0.6, which with cycle 8 and backing scale 2 gives 9.6 pixels.
  const double seconds = duration<double>(steady_clock::now().time_since_epoch()).count();
  const double twice = 2 * seconds;
  return static_cast<float>(backingScale() * cycle * (twice - std::floor(twice)));
}

// Brings the timer in line with antsActive; calling it again without a change does nothing.
void WexoSkiaView::updateAntsTimer() {
  const bool active = antsActive();
  if (active && !antsTimer_.active()) {
    // The timer is a member of the view, so its callback holds only a weak pointer; a shared one
    // would keep the view alive.
    std::weak_ptr<WexoSkiaView> weak = weak_from_this();
    antsTimer_ = platform::Timer::repeating(std::chrono::milliseconds(33), [weak] {
      std::shared_ptr<WexoSkiaView> self = weak.lock();
      if (!self) return;
      if (self->antsActive()) {
        self->setNeedsRender();
      } else {
        // Once the ants are gone the callback comes back here to cancel its own timer.
        self->updateAntsTimer();
      }
    });
  } else if (!active && antsTimer_.active()) {
    antsTimer_.cancel();
  }
}

}  // namespace skiabridge
