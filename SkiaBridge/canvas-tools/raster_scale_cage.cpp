/*
 * Scales a layer by dragging handles on a box around its visible content. A press stores the
 * starting box, each drag event computes a new box from that start, and the layer's full rectangle
 * is carried along in proportion and shown as a compositor preview. The release clears the
 * preview, repeats the same mapping and records whole-pixel edges through the session. The free
 * functions hold the geometry and the rules for which layers qualify; the class adds the drag
 * state, the sealed state and a cache of opaque bounds. Handles are numbered clockwise: corners 0
 * to 3 from the top left, then edges 4 to 7 from the top.
 */
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/document_size.h"

namespace skiabridge {

namespace {

constexpr double kHandleViewPoints = 10;
constexpr double kTinyBoxViewPoints = 20;
// Being above zero, this floor keeps a side from collapsing or flipping when the pointer crosses
// the fixed side.
constexpr double kMinFactor = 0.001;

// An empty rectangle means the layer cannot be transformed; callers test for that instead of an
// error. The Background flag is the sole difference between the two public variants.
photodoc::IRect bounds_of(const photodoc::DivuzDocument& document, std::uint64_t id, bool allowBackground) {
  const photodoc::Layer* layer = document.layers.find(id);
  if (layer == nullptr || layer->locked || raster_layer_hidden(document, id)) return {};
  if (layer->kind() == photodoc::kSmartObjectLayer) {
    return static_cast<const photodoc::SmartObjectLayer&>(*layer).placement_bounds;
  }
  if (!layer->is_pixel()) return {};
  const auto& pixels = static_cast<const photodoc::PixelLayer&>(*layer);
  if (pixels.background && !allowBackground) return {};
  return pixels.bounds;
}

}  // namespace

bool raster_layer_hidden(const photodoc::DivuzDocument& document, std::uint64_t id) {
  const photodoc::Layer* layer = document.layers.find(id);
  if (layer == nullptr) return true;
  // The walk up reads only; the stack answers parents through its mutable face.
  auto& layers = const_cast<photodoc::LayerStack&>(document.layers);
  // Starts at the layer itself and climbs through its groups, so a visible layer inside a hidden
  // group counts as hidden.
  for (; layer != nullptr; layer = layers.parent_of(layer->id)) {
    if (!layer->visible) return true;
  }
  return false;
}

photodoc::IRect raster_transform_bounds(const photodoc::DivuzDocument& document, std::uint64_t id) {
  return bounds_of(document, id, false);
}

photodoc::IRect raster_active_plane_bounds(const photodoc::DivuzDocument& document, std::uint64_t id) {
  return bounds_of(document, id, true);
}

RasterTransformBox raster_scale_drag_box(const RasterTransformBox& box0, std::int32_t handle, WexoPoint pointer,
                                         std::uint64_t flags) {
  const double w0 = box0.right - box0.left, h0 = box0.bottom - box0.top;
  // Both sizes are divisors below, so a box without area is returned unchanged.
  if (w0 <= 0 || h0 <= 0) return box0;
  const bool shift = (flags & kRasterShift) != 0;
  RasterTransformBox box = box0;
  const double cx = (box0.left + box0.right) / 2, cy = (box0.top + box0.bottom) / 2;
  // Edge handles: the opposite edge stays and the factor is the new size over the old. With left
  // 0, right 100 and the pointer at x 150, handle 5 gives 1.5 and moves the right edge to 150.
  // Shift applies the same factor to the other axis about its centre: top 0 and bottom 40 become
  // -10 and 50.
  if (handle >= 4 && handle <= 7) {
    double factor = 1;
    switch (handle) {
      case 4: factor = (box0.bottom - pointer.y) / h0; break;
      case 5: factor = (pointer.x - box0.left) / w0; break;
      case 6: factor = (pointer.y - box0.top) / h0; break;
      default: factor = (box0.right - pointer.x) / w0; break;
    }
    factor = std::max(kMinFactor, factor);
    if (handle == 4) box.top = box0.bottom - h0 * factor;
    if (handle == 6) box.bottom = box0.top + h0 * factor;
    if (handle == 5) box.right = box0.left + w0 * factor;
    if (handle == 7) box.left = box0.right - w0 * factor;
    if (shift && (handle == 5 || handle == 7)) {
      box.top = cy - h0 * factor / 2;
      box.bottom = cy + h0 * factor / 2;
    }
    if (shift && (handle == 4 || handle == 6)) {
      box.left = cx - w0 * factor / 2;
      box.right = cx + w0 * factor / 2;
    }
    return box;
  }
  if (handle < 0 || handle > 3) return box0;
  const int sx = kRasterCornerSigns[handle][0], sy = kRasterCornerSigns[handle][1];
  // The opposite corner stays; the diagonal runs from it to the dragged one.
  const double ax = sx < 0 ? box0.right : box0.left, ay = sy < 0 ? box0.bottom : box0.top;
  // Signed sides pointing from the fixed corner to the dragged one, so that both factors are
  // positive on the dragged side. Dragging the left corner of 0 to 100 to x 20 gives (20 - 100) /
  // -100 = 0.8, and the new edge is 100 - 80 = 20.
  const double gx = sx * w0, gy = sy * h0;
  double fx = 0, fy = 0;
  if (!shift) {
    fx = std::max(kMinFactor, (pointer.x - ax) / gx);
    fy = std::max(kMinFactor, (pointer.y - ay) / gy);
  } else {
    // Shift projects the pointer onto the diagonal to get one factor for both axes. For a 100 by
    // 50 box and a pointer offset of (120, 40), that is (12000 + 2000) / 12500 = 1.12, a box of
    // 112 by 56.
    const double len2 = gx * gx + gy * gy;
    const double f = len2 <= 1e-9 ? 1 : ((pointer.x - ax) * gx + (pointer.y - ay) * gy) / len2;
    fx = fy = std::max(kMinFactor, f);
  }
  const double nx = ax + gx * fx, ny = ay + gy * fy;
  box.left = std::min(ax, nx);
  box.right = std::max(ax, nx);
  box.top = std::min(ay, ny);
  box.bottom = std::max(ay, ny);
  return box;
}

RasterTransformBox raster_map_through_boxes(const photodoc::IRect& bounds, const RasterTransformBox& box0,
                                            const RasterTransformBox& box) {
  const double w0 = box0.right - box0.left, h0 = box0.bottom - box0.top;
  // The bounds may reach beyond the cage, which hugs the opaque pixels, so edges outside box0 are
  // extrapolated. With bounds 0 to 200 and a cage going from 50–150 to 50–250, the scale is 2 and
  // the bounds become -50 to 350. A side of almost no length keeps scale 1 to avoid the division.
  const double sx = w0 <= 1e-9 ? 1 : (box.right - box.left) / w0;
  const double sy = h0 <= 1e-9 ? 1 : (box.bottom - box.top) / h0;
  return {(bounds.left - box0.left) * sx + box.left, (bounds.top - box0.top) * sy + box.top,
          (bounds.right - box0.left) * sx + box.left, (bounds.bottom - box0.top) * sy + box.top, 0};
}

photodoc::IRect raster_percent_scaled(const photodoc::IRect& bounds, double horizontal, double vertical) {
  const double w = bounds.width() * horizontal / 100, h = bounds.height() * vertical / 100;
  const double cx = (bounds.left + bounds.right) / 2.0, cy = (bounds.top + bounds.bottom) / 2.0;
  photodoc::IRect r;
  r.left = static_cast<std::int32_t>(std::round(cx - w / 2));
  // Each edge is rounded by itself, then the far one is kept at least a pixel away: 0 to 10 at 50
  // percent gives 2.5 and 7.5, rounded to 3 and 8, while 0 percent gives 5 and 6.
  r.right = std::max(static_cast<std::int32_t>(std::round(cx + w / 2)), r.left + 1);
  r.top = static_cast<std::int32_t>(std::round(cy - h / 2));
  r.bottom = std::max(static_cast<std::int32_t>(std::round(cy + h / 2)), r.top + 1);
  return r;
}

photodoc::IRect RasterScaleCage::cageBounds(std::uint64_t id) {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (document == nullptr) return {};
  const photodoc::IRect bounds = raster_transform_bounds(*document, id);
  if (bounds.empty()) return {};
  const photodoc::Layer* layer = document->layers.find(id);
  // The lookup needs no null check, since non-empty bounds prove that the layer exists. A smart
  // object's placement is its cage, with no opaque scan.
  if (!layer->is_pixel()) return bounds;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const std::uint64_t content = model ? model->layerContentEpoch(id) : 0;
  const std::uint64_t structure = model ? model->structureEpoch() : 0;
  // The key holds the size but not the position: the stored rectangle is relative to the layer's
  // origin and is moved to the current one on return, so a change of origin alone does not force a
  // new scan.
  const bool hit = cache_.valid && cache_.document == document && cache_.layer == id &&
                   cache_.contentEpoch == content && cache_.structureEpoch == structure &&
                   cache_.width == bounds.width() && cache_.height == bounds.height();
  if (!hit) {
    const photodoc::IRect opaque = photodoc::layer_opaque_bounds(*document, id);
    // Without a session both epochs are 0 and could not reveal a change, so the entry is marked
    // invalid and serves this call alone. Mind the field order: IRect is filled top, left, bottom,
    // right, but RasterTransformBox left, top, right, bottom.
    cache_ = {model != nullptr, document, id, content, structure, bounds.width(), bounds.height(),
              opaque.empty() ? photodoc::IRect{}
                             : photodoc::IRect{opaque.top - bounds.top, opaque.left - bounds.left,
                                               opaque.bottom - bounds.top, opaque.right - bounds.left}};
  }
  if (cache_.local.empty()) return {};
  return {cache_.local.top + bounds.top, cache_.local.left + bounds.left, cache_.local.bottom + bounds.top,
          cache_.local.right + bounds.left};
}

bool RasterScaleCage::idleBox(RasterTransformBox* box, double moveDX, double moveDY) {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (document == nullptr) return false;
  const std::uint64_t active = document->active_layer;
  // A seal is lifted here, on the first query that finds another layer active; going back to the
  // earlier layer after that shows its cage again.
  if (sealed_) {
    if (sealedLayer_ == active) return false;
    unseal();
  }
  const photodoc::IRect r = cageBounds(active);
  if (r.empty()) return false;
  *box = {r.left + moveDX, r.top + moveDY, r.right + moveDX, r.bottom + moveDY, 0};
  return true;
}

std::int32_t RasterScaleCage::handleAtView(const RasterTransformBox& box, WexoPoint view) const {
  const WexoPoint a = canvas_.rasterViewFromDoc({box.left, box.top});
  const WexoPoint b = canvas_.rasterViewFromDoc({box.right, box.bottom});
  const double l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bo = std::max(a.y, b.y);
  // The tiny-box rule covers the inside alone; from outside, the handles of a small box can still
  // be grabbed.
  if ((r - l < kTinyBoxViewPoints || bo - t < kTinyBoxViewPoints) && view.x >= l && view.x <= r && view.y >= t &&
      view.y <= bo) {
    return -1;
  }
  const double mx = (l + r) / 2, my = (t + bo) / 2;
  const WexoPoint centres[8] = {{l, t}, {r, t}, {r, bo}, {l, bo}, {mx, t}, {r, my}, {mx, bo}, {l, my}};
  // The first match wins, so where reaches overlap a corner beats an edge handle.
  for (std::int32_t i = 0; i < 8; ++i) {
    if (std::hypot(view.x - centres[i].x, view.y - centres[i].y) <= kHandleViewPoints) return i;
  }
  return -1;
}

void RasterScaleCage::begin(std::int32_t handle, const RasterTransformBox& box) {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  // Layer 0 marks a drag without a session or document; finish then records nothing.
  layer_ = canvas_.rasterModel() && document != nullptr ? document->active_layer : 0;
  handle_ = handle;
  box0_ = box_ = box;
}

void RasterScaleCage::dragTo(WexoPoint doc, std::uint64_t flags) {
  if (handle_ < 0) return;
  // Computed from the press box, not the previous one, so rounding does not build up and letting
  // go of Shift restores free scaling.
  box_ = raster_scale_drag_box(box0_, handle_, doc, flags);
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  photodoc::RasterCompositor* compositor = canvas_.rasterCompositor();
  if (document == nullptr || compositor == nullptr) return;
  const photodoc::IRect bounds = raster_transform_bounds(*document, layer_);
  if (bounds.empty()) return;
  const RasterTransformBox to = raster_map_through_boxes(bounds, box0_, box_);
  const double destination[4] = {to.left, to.top, to.right, to.bottom};
  compositor->set_transform_preview(layer_, bounds, destination);
  canvas_.rasterPreviewChanged();
  canvas_.rasterTransformChanged();
}

void RasterScaleCage::finish(bool moved) {
  if (handle_ < 0) return;
  if (photodoc::RasterCompositor* compositor = canvas_.rasterCompositor()) compositor->clear_transform_preview();
  canvas_.rasterPreviewChanged();
  // The drag state is copied and reset before the scaling runs, so dragging() is already false
  // when the session and the canvas are called.
  const std::uint64_t layer = layer_;
  const RasterTransformBox box0 = box0_, box = box_;
  layer_ = 0;
  handle_ = -1;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!moved || layer == 0 || !model || document == nullptr) return;
  const photodoc::IRect bounds = raster_transform_bounds(*document, layer);
  if (bounds.empty()) return;
  const RasterTransformBox to = raster_map_through_boxes(bounds, box0, box);
  const auto top = static_cast<std::int64_t>(std::round(to.top));
  const auto left = static_cast<std::int64_t>(std::round(to.left));
  // Keeps at least one pixel: a left of 10 and a right of 10.1 both round to 10, so the right edge
  // becomes 11.
  const std::int64_t bottom = std::max(static_cast<std::int64_t>(std::round(to.bottom)), top + 1);
  const std::int64_t right = std::max(static_cast<std::int64_t>(std::round(to.right)), left + 1);
  std::string error;
  if (!model->transforms().scaleLayer(layer, top, left, bottom, right, &error)) {
    canvas_.rasterReportFailure("Scale Layer", error);
  }
  canvas_.rasterTransformChanged();
}

void RasterScaleCage::seal() {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  sealed_ = true;
  sealedLayer_ = canvas_.rasterModel() && document != nullptr ? document->active_layer : 0;
}

void RasterScaleCage::drawBox(cairo_t* cr, const cairo_matrix_t& camera, double b,
                              const RasterTransformBox& box) const {
  WexoPoint corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  // Mapping all four corners, not two, keeps the outline right under a rotated camera.
  for (WexoPoint& p : corners) cairo_matrix_transform_point(&camera, &p.x, &p.y);
  raster_draw_handle_box(cr, corners, b);
}

void raster_draw_handle_box(cairo_t* cr, const WexoPoint corners[4], double b) {
  cairo_save(cr);
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
  for (int i = 0; i < 4; ++i) {
    if (i == 0) cairo_move_to(cr, corners[i].x, corners[i].y);
    else cairo_line_to(cr, corners[i].x, corners[i].y);
  }
  cairo_close_path(cr);
  cairo_stroke(cr);
  // Squares of 8 view points on whole device pixels keep their borders sharp.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const double half = 4 * b;
  for (int i = 0; i < 4; ++i) {
    const WexoPoint& p = corners[i];
    const WexoPoint& q = corners[(i + 1) % 4];
    // Each pass draws a corner and the middle of the side that follows it, so four passes give
    // eight handles. At a backing scale of 2, half is 8 and a square measures 16 device pixels.
    for (const WexoPoint at : {p, WexoPoint{(p.x + q.x) / 2, (p.y + q.y) / 2}}) {
      const double x = std::round(at.x), y = std::round(at.y);
      cairo_rectangle(cr, x - half, y - half, 2 * half, 2 * half);
      cairo_set_source_rgb(cr, 1, 1, 1);
      // The fill keeps the path so that the blue border can be stroked on the same square.
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
