// What a frame shows: the document (a raster document's composite, or the
// vector scene's raster, outline view, pixel preview or live-move runs), the
// page furniture, the guides, the selection chrome and the marching ants.

#include "SkiaBridge/canvas_frame_painter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_camera.h"
#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/move_preview_runs.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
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

// Packed as alpha, red, green, blue from the high byte down, the order set_argb takes apart.
constexpr unsigned kAccent = 0xFF4F80FF;
// Above this many elements the selection edges are drawn as boxes instead of outlines; exactly 400
// still get their outlines.
constexpr int kHeavySelection = 400;
constexpr double kFirstRetryDelay = 0.033;
constexpr double kMaxRetryDelay = 0.5;
constexpr int kMaxRetries = 40;
constexpr double kSlowFrameMs = 20;
// A little under 1, so a scale that rounding leaves just short of one device pixel per document
// pixel still counts as magnified and is sampled without smoothing.
constexpr double kMagnifiedScale = 0.999;
constexpr double kCheckerCellPoints = 8;

// Splits the packed colour into cairo's 0 to 1 components. For kAccent the alpha is 0xFF / 255 =
// 1, red 0x4F / 255 is about 0.31, green 0x80 / 255 about 0.50 and blue 1.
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
  // The id may name a node that has since left the scene; a missing node and an empty box both
  // draw nothing.
  const svgscene::Node* node = scene.find(id);
  const svgscene::Rect box = node ? svgscene::visual_bounds(scene, *node) : svgscene::Rect{};
  if (box.empty()) return;
  svgscene::Rect dev;
  for (svgscene::Point p : {svgscene::Point{box.x0, box.y0}, svgscene::Point{box.x1, box.y0},
                            svgscene::Point{box.x1, box.y1}, svgscene::Point{box.x0, box.y1}}) {
    dev.add(to_device(m, p));
  }
  cairo_save(cr);
  cairo_set_line_width(cr, 2 * b);
  set_argb(cr, kAccent);
  // The rectangle is pushed out by half the line width, so the stroke touches the object's box
  // without covering it. With b = 2 and a left edge at 100, the path runs at 98 and the stroke of
  // width 4 covers 96 to 100.
  cairo_rectangle(cr, dev.x0 - b, dev.y0 - b, dev.x1 - dev.x0 + 2 * b, dev.y1 - dev.y0 + 2 * b);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Counts the node itself and its descendants, elements only; text nodes add nothing.
// drawSelectionEdges sums this over the selection to choose between outlines and boxes.
int count_elements(const svgscene::Node& node) {
  int n = node.type == svgscene::NodeType::element ? 1 : 0;
  for (const svgscene::Node& child : node.children) n += count_elements(child);
  return n;
}

// Outlines of the node and its descendants as device polylines.
void add_outline(const svgscene::Node& node, const svgscene::Mat3& world, const cairo_matrix_t& m, double tol,
                 bool heavy, std::vector<std::vector<svgscene::Point>>& out) {
  // `world` already includes the node's own transform, and the recursion multiplies in the
  // child's. A group has no path of its own and adds just what its children give.
  if (node.type != svgscene::NodeType::element) return;
  svgscene::PathData path = svgscene::shape_path(node);
  if (!path.segments.empty()) {
    if (heavy) {
      svgscene::Rect box = svgscene::path_bounds(path);
      if (!box.empty()) {
        // The box is taken in the shape's own coordinates and its corners are mapped afterwards,
        // so a rotated shape gets a rotated box. The first corner is repeated to close the line.
        out.push_back({to_device(m, world.apply({box.x0, box.y0})), to_device(m, world.apply({box.x1, box.y0})),
                       to_device(m, world.apply({box.x1, box.y1})), to_device(m, world.apply({box.x0, box.y1})),
                       to_device(m, world.apply({box.x0, box.y0}))});
      }
    } else {
      for (const svgscene::Polyline& line : svgscene::flatten(path, tol)) {
        std::vector<svgscene::Point> device;
        device.reserve(line.size());
        for (svgscene::Point p : line) device.push_back(to_device(m, world.apply(p)));
        // A single point has no edge to draw. This also keeps empty lines out of the list, which
        // drawSelectionEdges relies on when it reads the first point of a line.
        if (device.size() > 1) out.push_back(std::move(device));
      }
    }
  }
  for (const svgscene::Node& child : node.children) {
    if (child.type == svgscene::NodeType::element) add_outline(child, world * child.transform(), m, tol, heavy, out);
  }
}

void paint_surface(cairo_t* cr, cairo_surface_t* surface, double dx, double dy) {
  if (!surface) return;
  cairo_save(cr);
  // The rasters are already in device pixels, so the camera must not apply again: dx and dy are
  // plain pixel offsets. A null surface is skipped, which lets callers keep empty places in their
  // lists.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, surface, dx, dy);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

namespace {

// One line of point text: where its baseline starts, its anchor and its text.
struct BaselineChunk {
  double x = 0;
  double y = 0;
  std::string text;
};

// The chunks of a text element: a new one wherever a tspan gives x or y.
void collect_chunks(const svgscene::Node& node, std::vector<BaselineChunk>& chunks) {
  // `chunks` must hold at least one entry on the way in, since text is added to the last one;
  // drawTextBaselines seeds it with the text element's own position.
  for (const svgscene::Node& child : node.children) {
    if (child.type == svgscene::NodeType::text) {
      chunks.back().text += svgscene::decode_char_refs(child.text);
    } else if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "tspan") {
      if (child.find_attr("x") || child.find_attr("y")) {
        // A missing coordinate is taken over from the current chunk. Text at 10, 20 reading "ab",
        // then a tspan with y = 40 reading "cd", then "ef", gives "ab" at 10, 20 and "cdef" at 10,
        // 40.
        chunks.push_back({child.num_attr("x", chunks.back().x), child.num_attr("y", chunks.back().y), {}});
      }
      collect_chunks(child, chunks);
    }
  }
}

}  // namespace

// Gathers the view's scale and the page and drawable sizes around the matrix the caller draws
// with. That matrix is passed in rather than fetched, because a frame with nothing to show uses
// the identity.
FurnitureFrame CanvasFramePainter::furnitureFrame(const cairo_matrix_t& camera) const {
  FurnitureFrame f;
  f.m = camera;
  f.backing = view_.backingScale();
  f.width = camera_.drawableW;
  f.height = camera_.drawableH;
  f.wx = camera_.pageX;
  f.wy = camera_.pageY;
  f.ww = camera_.pageW;
  f.wh = camera_.pageH;
  return f;
}

void CanvasFramePainter::drawFrameContent(cairo_t* cr, const cairo_matrix_t& camera) {
  // The composite is kept as a raster at this camera: pans and chrome-only
  // frames blit it; any change of the document drops it.
  if (!docPictureValid_) {
    docPictureValid_ = true;
    ++docPictureEpoch_;
  }
  const bool nearest = divuzCameraIsMagnified();
  // Draws the checkerboard first and the composite over it, in document coordinates. The same
  // function fills the cached raster and serves as the direct road when there is none.
  auto draw = [this, nearest](cairo_t* c, const svgscene::Rect&) {
    drawDivuzCheckerboard(c);
    if (view_.divuzCompositor()) {
      photodoc::CompositeOptions options;
      options.nearest_sampling = nearest;
      options.quick_mask_overlay = true;  // draws only while Quick Mask is on
      view_.divuzCompositor()->draw(c, *view_.divuzDocument(), options);
    }
  };
  int x = 0, y = 0;
  cairo_surface_t* raster = docRaster_.ensure(docPictureEpoch_, camera, static_cast<int>(camera_.drawableW),
                                              static_cast<int>(camera_.drawableH), draw, &x, &y);
  cairo_save(cr);
  if (raster) {
    // The raster was made at this camera, so it is placed by its pixel offset without any
    // transform. The fallback below applies the camera and composites straight into the frame.
    cairo_set_source_surface(cr, raster, x, y);
    cairo_paint(cr);
  } else {
    cairo_transform(cr, &camera);
    draw(cr, svgscene::Rect{});
  }
  cairo_restore(cr);
}

void CanvasFramePainter::drawWholeScene(cairo_t* cr, const svgscene::Rect& clip) {
  if (!view_.sceneRenderer()) return;
  const double unit = nonScalingStrokeUnit();
  // Set before each whole render because the renderer is shared and the pixel preview leaves its
  // unit at 1. With a backing scale of 2 and a camera scale of 4, the unit is 0.5.
  view_.sceneRenderer()->screen_unit = std::isfinite(unit) && unit > 0 ? unit : 1;
  svgscene::RenderResult result = view_.sceneRenderer()->render(cr, clip);
  // Taken from the last whole render; a frame that just blits the cached raster leaves the count
  // unchanged.
  unsupportedCount_ = result.unresolved;
}

// The first case that applies wins: pixel preview, then outline view, then the runs of a live
// move, then the cached raster. The scene is drawn directly when that raster cannot be had.
void CanvasFramePainter::drawVectorContent(cairo_t* cr, const cairo_matrix_t& camera, int width, int height) {
  if (!view_.scene() || !view_.sceneRenderer()) return;
  if (!docPictureValid_) {
    docPictureValid_ = true;
    ++docPictureEpoch_;
  }
  if (view_.options().values().pixel_preview) {
    // One pixel per world unit, stretched without smoothing.
    const int w = std::max(static_cast<int>(std::ceil(camera_.pageW)), 1);
    const int h = std::max(static_cast<int>(std::ceil(camera_.pageH)), 1);
    // The camera is not part of this test: the image is in page units, so zooming and panning
    // merely stretch the same pixels. A new epoch or page size makes it again.
    if (!ppImage_ || ppImageEpoch_ != docPictureEpoch_ || cairo_image_surface_get_width(ppImage_.get()) != w ||
        cairo_image_surface_get_height(ppImage_.get()) != h) {
      ppImage_.reset();
      // The limit is on the area, 268,435,456 pixels or 1 GiB at four bytes each, and the product
      // is taken in double so it cannot overflow an int. 20000 x 10000 passes, 20000 x 14000 does
      // not and is drawn directly below.
      if (static_cast<double>(w) * h <= 16384.0 * 16384.0) {
        if (svgscene::cairo::Surface image = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, w, h)) {
          const svgscene::cairo::Context pc(cairo_create(image.get()));
          // Moves the page's corner to pixel 0, 0: a page starting at -50, 20 is shifted by 50,
          // -20.
          cairo_translate(pc.get(), -camera_.pageX, -camera_.pageY);
          view_.sceneRenderer()->screen_unit = 1;
          view_.sceneRenderer()->render(pc.get(), svgscene::Rect{});
          ppImage_ = std::move(image);
          ppImageEpoch_ = docPictureEpoch_;
        }
      }
    }
    cairo_save(cr);
    cairo_transform(cr, &camera);
    if (ppImage_) {
      // The image may be up to a pixel larger than the page because its size was rounded up; the
      // clip cuts that rest off at the true page edge.
      cairo_rectangle(cr, camera_.pageX, camera_.pageY, camera_.pageW, camera_.pageH);
      cairo_clip(cr);
      cairo_translate(cr, camera_.pageX, camera_.pageY);
      cairo_set_source_surface(cr, ppImage_.get(), 0, 0);
      // The filter belongs to the source pattern, so it has to be set after the surface has become
      // the source.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
    } else {
      drawWholeScene(cr, svgscene::Rect{});
    }
    cairo_restore(cr);
    return;
  }
  if (view_.options().values().wireframe) {
    // One point expressed in scene units, so the outlines keep their width on screen. With a
    // backing scale of 2 and a camera scale of 4 this is 0.5, which the camera turns back into 2
    // device pixels.
    const double ow = view_.backingScale() / (camera.xx != 0 ? camera.xx : 1);
    // The line width is not among the values given to the cache, so a raster with lines of another
    // width has to be dropped by hand.
    if (outlineRasterWidth_ != ow) outlineRaster_.drop();
    outlineRasterWidth_ = ow;
    int ox = 0, oy = 0;
    cairo_surface_t* outline = outlineRaster_.ensure(
        docPictureEpoch_, camera, width, height,
        [this, ow](cairo_t* c, const svgscene::Rect& clip) {
          // The outline settings live on the shared renderer and are put back after the render;
          // otherwise the next normal frame would come out as outlines too.
          view_.sceneRenderer()->outline_mode = true;
          view_.sceneRenderer()->outline_width = ow;
          view_.sceneRenderer()->render(c, clip);
          view_.sceneRenderer()->outline_mode = false;
          view_.sceneRenderer()->outline_width = 1;
        },
        &ox, &oy);
    paint_surface(cr, outline, ox, oy);
    return;
  }
  const SelectionDrag drag = view_.tool()->selectionDrag();
  if (drag.moved) {
    ensureMovePreviewPictures();
    if (!moveSelRasters_.empty()) {
      // The drag's offset is a distance, so it goes through the matrix without its translation. At
      // a scale of 2 without rotation, an offset of 15, 0 moves the selected runs by 30 device
      // pixels.
      const double dx = camera.xx * drag.offset.x + camera.xy * drag.offset.y;
      const double dy = camera.yx * drag.offset.x + camera.yy * drag.offset.y;
      // Resting and selected runs alternate from the bottom up, so a dragged object stays behind
      // what was painted over it. The rest list is one longer, and its last run goes on top.
      for (std::size_t i = 0; i < moveSelRasters_.size(); ++i) {
        if (i < moveRestRasters_.size()) paint_surface(cr, moveRestRasters_[i].get(), 0, 0);
        paint_surface(cr, moveSelRasters_[i].get(), dx, dy);
      }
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
    cairo_save(cr);
    cairo_transform(cr, &camera);
    drawWholeScene(cr, svgscene::Rect{});
    cairo_restore(cr);
  }
}

void CanvasFramePainter::ensureMovePreviewPictures() {
  const cairo_matrix_t camera = view_.cameraMatrix();
  // The runs are rasters at the camera they were made with: a zoom during
  // the drag makes them again.
  if (movePreviewRecorded_ &&
      (camera.xx != movePreviewCamera_.xx || camera.yy != movePreviewCamera_.yy ||
       camera.x0 != movePreviewCamera_.x0 || camera.y0 != movePreviewCamera_.y0)) {
    view_.clearMovePreviewPictures();
  }
  if (movePreviewRecorded_ || !view_.scene() || !view_.sceneRenderer() || view_.selection().empty()) return;
  // The runs are made for a drag armed by holding or for a selection made up of images. For others
  // the lists stay empty, and drawVectorContent goes on to draw the document raster.
  if (!view_.tool()->selectionDrag().holdArmed && !view_.selectionHost().selectionIsAllImages()) return;
  // Raised before the work starts, so an attempt that yields nothing is not repeated on each frame
  // of the drag.
  movePreviewRecorded_ = true;
  movePreviewCamera_ = camera;
  // As a set the ids are free of duplicates, so no object gives two runs. An id without a place in
  // the paint order is passed over.
  std::unordered_set<std::uint64_t> moved(view_.selection().begin(), view_.selection().end());
  svgscene::PaintOrderMap order = view_.sceneRenderer()->paint_order();
  std::vector<PaintRun> runs;
  for (std::uint64_t id : moved) {
    auto it = order.find(id);
    if (it != order.end()) runs.push_back({it->second.first, it->second.end});
  }
  MovePreviewRuns plan = move_preview_runs(std::move(runs));
  const int width = static_cast<int>(camera_.drawableW);
  const int height = static_cast<int>(camera_.drawableH);
  auto record = [&](const PaintRun& run, int mode) -> svgscene::cairo::Surface {
    // An empty run gives a null surface rather than no entry, so the rest and selected lists stay
    // in step by index.
    if (run.first >= run.second || width < 1 || height < 1) return nullptr;
    // Each run gets a raster of the whole drawable, already under the camera. That is why the
    // resting ones are painted at 0, 0 and the selected ones at the bare drag offset.
    svgscene::cairo::Surface surface = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
    if (!surface) return nullptr;
    const svgscene::cairo::Context cr(cairo_create(surface.get()));
    cairo_transform(cr.get(), &camera);
    view_.sceneRenderer()->render_subset(cr.get(), &moved, mode, svgscene::Rect{}, &order, run.first, run.second);
    return surface;
  };
  for (std::size_t i = 0; i < plan.selected.size(); ++i) {
    moveRestRasters_.push_back(record(plan.rest[i], 1));
    moveSelRasters_.push_back(record(plan.selected[i], 2));
  }
  // What is painted above the topmost selected run; without it those objects would vanish during
  // the drag.
  if (!plan.rest.empty()) moveRestRasters_.push_back(record(plan.rest.back(), 1));
  // Also true for an empty list. Without a single selected raster there is nothing to move, so the
  // resting ones are dropped too. The flag then goes back up, so the attempt is not made again
  // while the camera holds.
  if (std::all_of(moveSelRasters_.begin(), moveSelRasters_.end(), [](const svgscene::cairo::Surface& s) { return !s; })) {
    view_.clearMovePreviewPictures();
    movePreviewRecorded_ = true;
  }
}

void CanvasFramePainter::drawSceneGuides(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!view_.scene() || view_.options().values().guides_hidden) return;
  // The guides are a layer of the scene itself, drawn with that layer's world transform. A scene
  // without the layer, or with it hidden, shows none.
  const svgscene::Node* layer = guides_layer_of(view_.scene()->root);
  if (!layer || guides_layer_hidden(*layer)) return;
  drawGuides(cr, furnitureFrame(camera), *layer, svgscene::world_transform(*view_.scene(), layer->id),
             view_.options().guideOverride());
}

void CanvasFramePainter::drawChrome(cairo_t* cr, const cairo_matrix_t& m) {
  // A raster document has its tool overlays drawn by renderSceneIncremental, so none of the vector
  // chrome applies to it. Below, the tool's overlay comes last and lies over the edges, the box
  // and the baselines.
  if (!view_.scene() || displayOnly_ || view_.hasDocument()) return;
  const double b = view_.backingScale();
  drawSelectionEdges(cr, m);
  if (view_.drops().swatchDropValid())
    draw_swatch_drop_target(cr, m, *view_.scene(), view_.drops().swatchDropNode(), b);
  const SelectionDrag drag = view_.tool()->selectionDrag();
  // True while the moved objects are shown from their run rasters; the selection box is then left
  // out. In a drag without those rasters the box is drawn, shifted by the drag's offset.
  const bool liveMove = drag.moved && !moveSelRasters_.empty();
  // The scene itself shows a live resize: the box is the gesture's, bare.
  // The previewed scene's own box would stretch strokes that keep their width.
  SelectTool* select = view_.toolAs<SelectTool>();
  const bool liveResize = select != nullptr && select->resize().resizing() && select->resize().dragIsLive();
  if (!view_.options().values().bounding_box_hidden && !view_.toolIsCreation() && !view_.toolIsDirectSelect() &&
      view_.activeTool() != "scissor" && !view_.selection().empty() && !liveMove) {
    svgscene::Rect box = liveResize ? select->resize().inkBox() : view_.selectionCageBoxWorld();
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
      // Without smoothing the box keeps hard one-point lines instead of blurring across two pixel
      // rows.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_line_width(cr, b);
      set_argb(cr, kAccent);
      cairo_rectangle(cr, dev.x0, dev.y0, dev.x1 - dev.x0, dev.y1 - dev.y0);
      cairo_stroke(cr);
      // Nine squares of five points sit on the corners, the edge middles and the centre, 10 device
      // pixels wide at a backing scale of 2. A box from 100 to 300 puts its columns at 100, 200
      // and 300. The loop does not run during a live resize.
      const double side = 5 * b;
      const double xs[3] = {dev.x0, (dev.x0 + dev.x1) / 2, dev.x1};
      const double ys[3] = {dev.y0, (dev.y0 + dev.y1) / 2, dev.y1};
      for (int row = 0; row < 3 && !liveResize; ++row) {
        for (int col = 0; col < 3; ++col) {
          cairo_rectangle(cr, xs[col] - side / 2, ys[row] - side / 2, side, side);
          if (row == 1 && col == 1) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            // The centre square is filled white and keeps its path, so the stroke below can still
            // draw its border. The accent colour has to be set again for that stroke and the
            // squares that follow.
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
  view_.tool()->drawOverlay(cr, m);
}

void CanvasFramePainter::drawSelectionEdges(cairo_t* cr, const cairo_matrix_t& m) {
  // The edges are left out once a drag has moved, as they would be drawn at the place the objects
  // started from.
  if (!view_.scene() || view_.hasDocument() || view_.options().values().selection_edges_hidden ||
      view_.toolIsCreation() || view_.tool()->selectionDrag().moved) {
    return;
  }
  if (view_.selection().empty()) return;
  cairo_save(cr);
  cairo_set_line_width(cr, view_.backingScale());
  set_argb(cr, kAccent);
  // The edges are stored in device pixels, so they hold for one epoch, one selection and one scale
  // and translation. A pan therefore makes them again.
  const bool hit = selEdgeValid_ && docPictureValid_ && selEdgeEpoch_ == docPictureEpoch_ &&
                   selEdgeSel_ == view_.selection() && selEdgeCamA_ == m.xx && selEdgeCamE_ == m.x0 &&
                   selEdgeCamF_ == m.y0;
  if (!hit) {
    // Curves are flattened to half a device pixel, given in scene units: 0.125 at a scale of 4. A
    // scale near zero would make this huge, so 0.5 is used there.
    const double tol = m.xx > 1e-6 ? 0.5 / m.xx : 0.5;
    // The whole selection is counted before any outline is made, so one choice covers it: 300
    // elements in each of two groups make 600 and both are drawn as boxes.
    int elements = 0;
    for (std::uint64_t id : view_.selection()) {
      if (const svgscene::Node* node = view_.scene()->find(id)) elements += count_elements(*node);
    }
    const bool heavy = elements > kHeavySelection;
    std::vector<std::vector<svgscene::Point>> paths;
    for (std::uint64_t id : view_.selection()) {
      const svgscene::Node* node = view_.scene()->find(id);
      if (!node) continue;
      add_outline(*node, svgscene::world_transform(*view_.scene(), id), m, tol, heavy, paths);
    }
    // The edges of a large selection are too many for cairo's stroker in a
    // frame; their mask is kept for the frames until the cache goes stale.
    selEdgePaths_ = GhostLines(view_.backingScale());
    for (const auto& line : paths) {
      selEdgePaths_.moveTo(line[0]);
      for (std::size_t i = 1; i < line.size(); ++i) selEdgePaths_.lineTo(line[i]);
    }
    selEdgeEpoch_ = docPictureEpoch_;
    selEdgeSel_ = view_.selection();
    selEdgeCamA_ = m.xx;
    selEdgeCamE_ = m.x0;
    selEdgeCamF_ = m.y0;
    // If the document picture is itself stale, the edges are used for this frame but not kept, and
    // the next one makes them again.
    selEdgeValid_ = docPictureValid_;
  }
  selEdgePaths_.paint(cr, ((kAccent >> 16) & 0xFF) / 255.0, ((kAccent >> 8) & 0xFF) / 255.0, (kAccent & 0xFF) / 255.0);
  cairo_restore(cr);
}

void CanvasFramePainter::drawTextBaselines(cairo_t* cr, const cairo_matrix_t& m) {
  if (!view_.scene() || view_.selection().empty() || view_.options().values().selection_edges_hidden ||
      view_.tool()->selectionDrag().moved)
    return;
  const double b = view_.backingScale();
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  set_argb(cr, kAccent);
  std::unordered_set<std::uint64_t> done;
  for (std::uint64_t id : view_.selection()) {
    const svgscene::Node* node = view_.scene()->find(id);
    if (!node) continue;
    // The frame of area text stands for its text.
    if (svgscene::local_name(node->tag) != "text") {
      // The selected frame names its text by the id attribute; a frame without that name, or whose
      // text cannot be found, has no baseline to show.
      const std::string text_id = node->attr("data-wexo-area-text");
      const svgscene::Node* text = text_id.empty() ? nullptr : find_by_id_attribute(view_.scene()->root, text_id);
      if (!text || svgscene::local_name(text->tag) != "text") continue;
      node = text;
    }
    // A text selected together with its frame leads to the same node twice; the second is skipped.
    if (!done.insert(node->id).second) continue;
    // Made when text is first selected: it loads the fonts.
    svgscene::TextEngine* engine = view_.textMeasures().engine();
    // Without an engine no text can be measured, so the loop ends here and the context is still
    // restored below.
    if (!engine) break;
    const bool area = node->find_attr("data-wexo-area") != nullptr;
    // The style as the renderer resolves it down the tree.
    svgscene::ComputedStyle style;
    // Walks from the root down to the text, so each step's style is resolved on top of what it
    // inherits.
    for (const svgscene::Node* step : svgscene::node_path(view_.scene()->root, node->id)) {
      style = svgscene::resolve_style(style, *step);
    }
    const svgscene::TextFont font = svgscene::renderer::font_of(style);
    const svgscene::Mat3 world = svgscene::world_transform(*view_.scene(), node->id);
    std::vector<BaselineChunk> chunks{{node->num_attr("x", 0), node->num_attr("y", 0), {}}};
    collect_chunks(*node, chunks);
    bool drew = false;
    for (const BaselineChunk& chunk : chunks) {
      if (chunk.text.empty()) continue;
      const double width = engine->advance(chunk.text, font);
      // Written this way round so that a width that is not a number is skipped as well as zero and
      // negative ones.
      if (!(width > 0)) continue;
      // The anchor decides where the line starts relative to x. With x = 100 and a width of 40,
      // value 1 starts at 80, value 2 at 60 and other values at 100.
      const double start = style.text_anchor == 1 ? chunk.x - width / 2 : style.text_anchor == 2 ? chunk.x - width : chunk.x;
      const svgscene::Point a = to_device(m, world.apply({start, chunk.y}));
      const svgscene::Point c = to_device(m, world.apply({start + width, chunk.y}));
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, c.x, c.y);
      drew = true;
    }
    cairo_stroke(cr);
    // The small square marks the position given to the first chunk, not the start of its line, so
    // it sits mid-line under centred text. Area text and texts with no line drawn get none.
    if (drew && !area) {
      const svgscene::Point o = to_device(m, world.apply({chunks.front().x, chunks.front().y}));
      const double side = 5 * b;
      cairo_rectangle(cr, o.x - side / 2, o.y - side / 2, side, side);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

bool CanvasFramePainter::divuzAntsShown() const {
  const photodoc::DivuzDocument* document = view_.divuzDocument();
  return document && !document->selection.bounds.empty() && !document->selection.hidden;
}

void CanvasFramePainter::drawDivuzSelectionAnts(cairo_t* cr, const cairo_matrix_t& camera) {
  // A new marquee, lasso or polygon drawn without Shift or Option replaces
  // the selection: its ants give way while the gesture runs.
  if (!divuzAntsShown() || view_.rasterHost().tools().replacesSelection()) return;
  const double start = platform::now_ms();
  divuzAnts_.draw(cr, view_.divuzDocument()->selection, camera, view_.backingScale(), view_.antsPhaseForCycle(8));
  const double elapsed = platform::now_ms() - start;
  // A frame's ants are logged just when they take over a millisecond and the performance log is
  // on.
  if (elapsed > 1 && platform::perf_log_enabled()) {
    platform::perf_log("  ANTS frame " + platform::format_fixed(elapsed, 2) + " ms (" +
                       std::to_string(divuzAnts_.edgeRect().width()) + " x " +
                       std::to_string(divuzAnts_.edgeRect().height()) + " px)");
  }
}

bool CanvasFramePainter::divuzCameraIsMagnified() const {
  cairo_matrix_t m = view_.cameraMatrix();
  // The length of the camera's x axis, which stays the scale even if the matrix also rotates.
  return std::hypot(m.xx, m.yx) >= kMagnifiedScale;
}

// The size of one screen point in document units: a backing scale of 2 at a camera scale of 4
// gives 0.5. Zero scales and results that are not finite are caught, so callers can multiply and
// divide by it.
double CanvasFramePainter::nonScalingStrokeUnit() const {
  cairo_matrix_t m = view_.cameraMatrix();
  double length = std::hypot(m.xx, m.yx);
  if (length == 0) length = 1;
  double unit = view_.backingScale() / length;
  return std::isfinite(unit) && unit > 0 ? unit : 1.0;
}

void CanvasFramePainter::drawDivuzCheckerboard(cairo_t* cr) const {
  const photodoc::DivuzDocument* document = view_.divuzDocument();
  if (!cr || !document) return;
  // The rectangle takes height before width. The cell is eight points on screen whatever the zoom:
  // at a unit of 0.5 it is 4 document pixels, which a camera scale of 4 shows as 16 device pixels.
  photodoc::draw_checkerboard(cr, photodoc::IRect{0, 0, document->height, document->width},
                              nonScalingStrokeUnit() * kCheckerCellPoints);
}

void CanvasFramePainter::drawDivuzGuides(cairo_t* cr, const cairo_matrix_t& camera) {
  const photodoc::DivuzDocument* document = view_.divuzDocument();
  if (document == nullptr || view_.options().values().guides_hidden || document->guides.empty()) return;
  const double b = view_.backingScale();
  double x0 = 0, y0 = 0, x1 = document->width, y1 = document->height;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 0x00 / 255.0, 0xC8 / 255.0, 0xE0 / 255.0);
  for (const photodoc::Guide& guide : document->guides) {
    // The position is mapped as both x and y and just the one across the guide is used. This holds
    // for a camera that scales and moves but does not rotate.
    double gx = guide.pos, gy = guide.pos;
    cairo_matrix_transform_point(&camera, &gx, &gy);
    if (guide.vertical) {
      // Moves the line's centre to the middle of its pixels so it fills them exactly: at a backing
      // scale of 1, a guide at 120.7 is drawn at 120.5 and covers 120 to 121.
      cairo_move_to(cr, std::floor(gx) + 0.5 * b, y0);
      cairo_line_to(cr, std::floor(gx) + 0.5 * b, y1);
    } else {
      cairo_move_to(cr, x0, std::floor(gy) + 0.5 * b);
      cairo_line_to(cr, x1, std::floor(gy) + 0.5 * b);
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Three things can keep the frames coming: the tool's overlay, a visible raster selection, and the
// raster tools, which are asked only when a document is open.
bool CanvasFramePainter::antsActive() const {
  return view_.tool()->overlayAnimates() || divuzAntsShown() ||
         (view_.divuzDocument() != nullptr && view_.rasterHost().tools().overlayAnimates());
}

void CanvasFramePainter::updateAntsTimer() {
  const bool active = antsActive();
  if (active && !antsTimer_.active()) {
    std::weak_ptr<WexoSkiaView> weak = view_.weak_from_this();
    // A tick about thirty times a second asks for a frame. The view is held weakly, so the
    // repeating timer does not keep it alive.
    antsTimer_ = platform::Timer::repeating(std::chrono::milliseconds(33), [weak] {
      std::shared_ptr<WexoSkiaView> self = weak.lock();
      if (!self) return;
      if (self->painter().antsActive()) {
        self->setNeedsRender();
      } else {
        // The ants may end without another frame being drawn; the tick then cancels its own timer
        // through updateAntsTimer.
        self->painter().updateAntsTimer();
      }
    });
  } else if (!active && antsTimer_.active()) {
    antsTimer_.cancel();
  }
}

// Lowering the flag lets the next moved drag record its runs afresh.
void CanvasFramePainter::clearMovePreview() {
  moveRestRasters_.clear();
  moveSelRasters_.clear();
  movePreviewRecorded_ = false;
}

// ---- Frame loop ----

void CanvasFramePainter::setupRenderBackend() {
  // No GPU context exists on this platform: the CPU raster canvas is the road.
  setupCPURaster();
  // Comes after the raster setup because drawableResized ignores sizes while cpuLayer_ is down.
  view_.updateDrawableSize();
  platform::log(platform::LogLevel::Info, "SkiaProto", "Skia raster backend now: " + view_.renderBackendName());
}

void CanvasFramePainter::setupCPURaster() { cpuLayer_ = host_ != nullptr; }

void CanvasFramePainter::requestFrame() {
  // Requests made before the posted block runs are merged: three in a row post one frame.
  if (renderScheduled_) return;
  renderScheduled_ = true;
  // The posted block keeps the canvas alive until it runs.
  std::shared_ptr<WexoSkiaView> self = view_.shared_from_this();
  platform::main_queue_post([self] {
    // Lowered before drawing, so a request made while the frame is being drawn posts another one
    // instead of being lost.
    self->painter().renderScheduled_ = false;
    self->renderNow();
  });
}

void CanvasFramePainter::hostDetached() {
  // With the layer down canPresentFrame refuses, so a frame already posted draws nothing through
  // renderSceneIncremental; the pending retry is cancelled too.
  cpuLayer_ = false;
  renderRetryTimer_.cancel();
}

void CanvasFramePainter::stop() {
  cancelAntsTimer();
  renderRetryTimer_.cancel();
}

void CanvasFramePainter::drawableResized(double width, double height) {
  if (!cpuLayer_) return;
  // Compared in whole pixels, as frames are drawn: a change from 800.2 to 800.6 keeps the surface.
  // A real change drops it here and the next frame makes one of the new size.
  if (static_cast<int>(width) != cpuW_ || static_cast<int>(height) != cpuH_) {
    cpuSurface_.reset();
    cpuW_ = 0;
    cpuH_ = 0;
  }
  // Stays up until a scene frame has been presented; a dropped frame does not lower it.
  fullRedraw_ = true;
}

// Call this after a change to what the document shows. The pixel preview's image is not dropped
// here, but the epoch moves on at the next draw and makes it stale.
void CanvasFramePainter::invalidateDocPicture() {
  docPictureValid_ = false;
  docRaster_.drop();
  outlineRaster_.drop();
  dropSelectionEdges();
}

bool CanvasFramePainter::canPresentFrame() const { return cpuLayer_ && host_ != nullptr; }

svgscene::cairo::Surface CanvasFramePainter::acquireFrameSurface(int width, int height) {
  if (!cpuSurface_ || cpuW_ != width || cpuH_ != height) {
    cpuSurface_.reset();
    cpuW_ = 0;
    cpuH_ = 0;
    cpuSurface_ = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
    // On failure the size fields are still zero and the caller gets null, which both render
    // methods answer with renderFrameDropped.
    if (!cpuSurface_) return nullptr;
    cpuW_ = width;
    cpuH_ = height;
  }
  return svgscene::cairo::Surface(cairo_surface_reference(cpuSurface_.get()));
}

void CanvasFramePainter::presentFrameSurface(cairo_surface_t* surface) { presentCPUFrame(surface); }

void CanvasFramePainter::presentCPUFrame(cairo_surface_t* surface) {
  if (!surface || !canPresentFrame()) return;
  cairo_surface_flush(surface);
  // The host blits these very bytes; nothing is copied.
  if (presented_.get() != surface) presented_.reset(cairo_surface_reference(surface));
  host_->hostShowFrame();
}

void CanvasFramePainter::renderFrameDropped() {
  if (renderRetryTimer_.active()) return;
  if (!host_ || !host_->hostIsInWindow() || !host_->hostWindowIsVisible()) return;
  // Counted even when the limit is reached. Tries 0 to 39 set a timer, and the next drop returns
  // without one.
  int tries = renderRetryCount_;
  renderRetryCount_ = tries + 1;
  if (tries >= kMaxRetries) return;
  renderRetryDelay_ = renderRetryDelay_ == 0 ? kFirstRetryDelay : std::min(2 * renderRetryDelay_, kMaxRetryDelay);
  std::weak_ptr<WexoSkiaView> weak = view_.weak_from_this();
  renderRetryTimer_ = platform::Timer::once(
      std::chrono::milliseconds(static_cast<long long>(std::lround(renderRetryDelay_ * 1000))), [weak] {
        std::shared_ptr<WexoSkiaView> self = weak.lock();
        if (!self) return;
        // Asks for a new frame instead of drawing in the timer; if that one is dropped too, the
        // next delay is twice as long, up to the cap.
        self->setNeedsRender();
      });
}

void CanvasFramePainter::renderFramePresented() {
  renderRetryDelay_ = 0;
  renderRetryCount_ = 0;
}

void CanvasFramePainter::renderDOM() {
  int width = static_cast<int>(camera_.drawableW);
  int height = static_cast<int>(camera_.drawableH);
  if (width < 1 || height < 1) return;
  const svgscene::cairo::Surface frame = acquireFrameSurface(width, height);
  if (!frame) {
    renderFrameDropped();
    return;
  }
  cairo_surface_t* surface = frame.get();
  {
    const svgscene::cairo::Context cr(cairo_create(surface));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
  }
  if (view_.debugDumps().armed()) view_.debugDumps().writeFrame(surface);
  presentFrameSurface(surface);
  renderFramePresented();
}

void CanvasFramePainter::renderSceneIncremental() {
  if (!canPresentFrame()) return;
  int width = static_cast<int>(camera_.drawableW);
  int height = static_cast<int>(camera_.drawableH);
  if (width < 1 || height < 1) return;
  // Placed after the size checks, so a canvas without a drawable area does not start the ants'
  // timer.
  updateAntsTimer();
  bool raster = view_.hasDocument();
  bool haveCamera = raster || (view_.scene() && view_.sceneRenderer());
  cairo_matrix_t camera;
  cairo_matrix_init_identity(&camera);
  if (haveCamera) camera = view_.cameraMatrix();

  bool perf = platform::perf_log_enabled();
  double start = perf ? platform::now_ms() : 0;
  const svgscene::cairo::Surface target = acquireFrameSurface(width, height);
  double acquired = perf ? platform::now_ms() : 0;
  if (!target) {
    renderFrameDropped();
    return;
  }
  cairo_surface_t* surface = target.get();
  svgscene::cairo::Context context(cairo_create(surface));
  cairo_t* cr = context.get();
  if (raster) {
    cairo_set_source_rgb(cr, 0x28 / 255.0, 0x28 / 255.0, 0x28 / 255.0);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Both stay zero when there is no camera, so the log then shows a document time of 0.
  double docStart = 0, docEnd = 0;
  const FurnitureFrame frame = furnitureFrame(camera);
  if (view_.options().values().transparency_visible) drawTransparencyChecker(cr, frame);
  if (haveCamera) {
    if (!view_.options().values().artboard_hidden) drawPageShadow(cr, frame);
    // A vector frame is cleared white already.
    if (!view_.options().values().transparency_visible && raster) {
      cairo_save(cr);
      cairo_transform(cr, &camera);
      // Gives the raster document a white page to lie on; with the transparency checker visible
      // the fill is left out, as it would cover it.
      cairo_rectangle(cr, camera_.pageX, camera_.pageY, camera_.pageW, camera_.pageH);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    if (!raster && view_.options().values().grid_visible) drawGrid(cr, frame, view_.options().values().grid);
    docStart = perf ? platform::now_ms() : 0;
    if (raster) {
      drawFrameContent(cr, camera);
      cairo_save(cr);
      cairo_transform(cr, &camera);
      view_.rasterPaths().divuzDrawArtOverlay(cr);
      view_.rasterPaths().divuzDrawTextOverlay(cr);
      cairo_restore(cr);
    } else {
      drawVectorContent(cr, camera, width, height);
    }
    docEnd = perf ? platform::now_ms() : 0;
    if (!view_.options().values().artboard_hidden) drawPageBorder(cr, frame);
    if (!raster && !view_.options().values().page_tiling_hidden)
      drawPageMargin(cr, frame, view_.options().values().page_margin);
  }
  if (raster) {
    // From here to the tool overlays the helpers get the camera as an argument and the context
    // stays in device pixels, so line widths do not grow with the zoom.
    drawPixelGrid(cr, frame);
    if (view_.options().values().grid_visible) drawGrid(cr, frame, view_.options().values().grid);
    drawDivuzGuides(cr, camera);
    drawDivuzSelectionAnts(cr, camera);
    // The placement handles, and the caret and selection of text typed here.
    if (view_.rasterHost().placementActive() || view_.toolAs<TextTool>() != nullptr)
      view_.tool()->drawOverlay(cr, camera);
    view_.rasterHost().tools().drawOverlay(cr, camera, view_.backingScale(), view_.antsPhaseForCycle(8));
  }
  if (haveCamera) drawSceneGuides(cr, camera);
  drawChrome(cr, camera);
  if (raster) view_.rasterPaths().divuzDrawPathsOverlay(cr);
  context.reset();
  if (view_.debugDumps().armed()) view_.debugDumps().writeFrame(surface);

  double beforePresent = perf ? platform::now_ms() : 0;
  presentFrameSurface(surface);
  double afterPresent = perf ? platform::now_ms() : 0;
  renderFramePresented();
  fullRedraw_ = false;

  if (perf) {
    double total = afterPresent - start;
    // Frames over 20 ms are logged; shorter ones just when per-frame logging is on.
    if (total > kSlowFrameMs || platform::perf_frames_enabled()) {
      double acquire = acquired - start;
      double doc = docEnd - docStart;
      double chrome = beforePresent - start - acquire - doc;
      platform::perf_log("FRAME " + platform::format_fixed(total, 2) + " ms  " + (raster ? "divuz" : "vector") + "  " +
                         std::to_string(width) + "x" + std::to_string(height) + "  zoom " +
                         platform::format_fixed(camera_.zoom, 4) + "  [acquire " + platform::format_fixed(acquire, 2) +
                         "  doc " + platform::format_fixed(doc, 2) + "  chrome " + platform::format_fixed(chrome, 2) +
                         "  present " + platform::format_fixed(afterPresent - beforePresent, 2) + "]");
    }
  }
}

bool CanvasFramePainter::renderScheduled() const { return renderScheduled_; }

int CanvasFramePainter::renderRetryCount() const { return renderRetryCount_; }

double CanvasFramePainter::renderRetryDelay() const { return renderRetryDelay_; }

}  // namespace skiabridge
