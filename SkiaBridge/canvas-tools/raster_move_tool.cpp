/*
 * Runs a move drag in three phases: the press picks one of four kinds of move, the drag shows it
 * at a whole-pixel offset, and the release asks the layer transforms to carry it out. The kind
 * chosen at the press steers the later calls, since each kind has its own preview, its own
 * clean-up and its own commit. A floating copy is drawn as an overlay by this class, while the
 * other kinds are previewed through the compositor. Commit and cancel both take the preview down
 * first and set the offset back to zero.
 */
#include "SkiaBridge/canvas-tools/raster_move_tool.h"

#include <cmath>
#include <optional>
#include <vector>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/move_selected_pixels.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/layers/layer_moves.h"

namespace skiabridge {

namespace {

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap, and an
// empty one overlaps nothing.
bool overlaps(const photodoc::IRect& a, const photodoc::IRect& b) {
  return !a.empty() && !b.empty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// The kinds are tried in order: floating copy, selected pixels, then the whole layer or its
// duplicate. A hidden layer is refused before any of them, and the lock and Background checks come
// only once the selection cases have been passed over.
bool RasterMoveGesture::begin(WexoPoint doc, std::uint64_t flags) {
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!model || document == nullptr) return false;
  const std::uint64_t id = document->active_layer;
  photodoc::Layer* layer = document->layers.find(id);
  if (layer == nullptr) {
    canvas_.rasterBeep();
    return false;
  }
  // A refused press says why, as the other tools' refusals do.
  if (raster_layer_hidden(*document, id)) return refuse("The layer is hidden.");
  const bool option = (flags & kRasterOption) != 0;
  const bool hasSelection = model->selection().hasSelection();
  const bool shapeOnly = model->transforms().layerIsVectorShapeOnly(id);
  // While a mask or channel is the paint target, the selection is ignored and the press concerns
  // the whole layer.
  const bool maskTarget = model->channelsAndMasks().activePaintTarget() != 0;
  background_ = canvas_.rasterBackgroundRGB();
  layer_ = id;
  dx_ = dy_ = 0;
  previewing_ = false;

  // Option with a selection floats a copy of the selected pixels.
  if (hasSelection && option && !shapeOnly && !maskTarget) {
    WexoDivuzRect rect;
    std::string rgba;
    std::string error;
    // When no float can be started, the press goes on to the choices below instead of being
    // refused.
    if (model->transforms().beginFloatSelection(true, background_, &rect, &rgba, &error)) {
      kind_ = Kind::floating;
      floatImage_.assign(rgba, static_cast<int>(rect.width), static_cast<int>(rect.height), rect.x, rect.y);
      canvas_.rasterRenderNow();
      return true;
    }
  }

  auto* pixels = dynamic_cast<photodoc::PixelLayer*>(layer);
  if (pixels != nullptr) {
    const photodoc::IRect sel = document->selection_bounds();
    // Floor, not a cast, keeps points left of or above the origin in their own pixel: -0.5 belongs
    // to pixel -1, not 0.
    const auto px = static_cast<std::int32_t>(std::floor(doc.x));
    const auto py = static_cast<std::int32_t>(std::floor(doc.y));
    const bool insideBounds = px >= sel.left && px < sel.right && py >= sel.top && py < sel.bottom;
    // A rectangular selection covers its whole bounds. Other shapes are looked up at the pressed
    // pixel, row before column, and only inside the bounds.
    const bool covered = insideBounds && (model->selection().isRectSelection() || document->selection_value_at(py, px) != 0);
    // This comes before the Background check, so selected pixels of the Background can be moved
    // although the layer itself cannot. A press beside the selection falls through and moves the
    // layer.
    if (!layer->locked && !pixels->planes.empty() && hasSelection && !shapeOnly && !maskTarget &&
        overlaps(pixels->bounds, sel) && covered) {
      kind_ = Kind::selectedPixels;
      return true;
    }
    if (layer->locked) return refuse("The layer is locked.");
    if (pixels == document->background_layer()) {
      return refuse("The Background cannot be moved; convert it to a layer first.");
    }
  } else if (layer->kind() != photodoc::kSmartObjectLayer) {
    return refuse("Only a pixel layer or a smart object can be moved.");
  } else if (layer->locked) {
    return refuse("The layer is locked.");
  }
  kind_ = option ? Kind::duplicate : Kind::layer;
  return true;
}

bool RasterMoveGesture::refuse(const std::string& sentence) {
  canvas_.rasterReportFailure("Move", sentence);
  return false;
}

// The vector is the total since the press, so nothing accumulates between calls. It is constrained
// before rounding, and pointer moves that stay within the same whole-pixel offset cost no new
// preview.
void RasterMoveGesture::dragBy(double dx, double dy, std::uint64_t flags) {
  photodoc::constrain_45(&dx, &dy, (flags & kRasterShift) != 0);
  const auto rx = static_cast<std::int32_t>(std::lround(dx));
  const auto ry = static_cast<std::int32_t>(std::lround(dy));
  if (rx == dx_ && ry == dy_) return;
  dx_ = rx;
  dy_ = ry;
  // The floating image is an overlay at the current offset, so a redraw from the cache is enough.
  if (kind_ == Kind::floating) {
    canvas_.rasterPresentFromCache();
    return;
  }
  preview();
}

void RasterMoveGesture::preview() {
  photodoc::RasterCompositor* compositor = canvas_.rasterCompositor();
  photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (compositor == nullptr || document == nullptr) return;
  if (kind_ == Kind::selectedPixels) {
    std::uint8_t fill[4] = {};
    // The background colour is converted to the document's own mode, since the preview planes are
    // in that mode and not in RGB.
    photodoc::plane_color_from_rgb(document->mode, document->color_table, background_, fill);
    const std::vector<std::uint8_t> fillBytes(fill, fill + 4);
    photodoc::IRect rect;
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    if (photodoc::float_preview(*document, layer_, dx_, dy_, &fillBytes, rect, planes, alpha, nullptr)) {
      // The compositor takes pointers to the planes, so the vector of planes must not be resized
      // once these are gathered.
      std::vector<const photodoc::Plane8*> views;
      views.reserve(planes.size());
      for (const photodoc::Plane8& plane : planes) views.push_back(&plane);
      compositor->set_preview_planes(layer_, rect, document->mode, &document->color_table, views,
                                     alpha ? &*alpha : nullptr);
      previewing_ = true;
    }
    canvas_.rasterInvalidateAnts();
  } else {
    cairo_matrix_t shift;
    // The matrix holds the whole offset from the press, not the change since the last call.
    cairo_matrix_init_translate(&shift, dx_, dy_);
    if (kind_ == Kind::duplicate) compositor->set_duplicate_move_preview(layer_, shift);
    else compositor->set_transform_matrix(layer_, shift);
    previewing_ = true;
  }
  canvas_.rasterPreviewChanged();
}

// Clears by the current kind, so it has to run before another press changes that. Without a shown
// preview it does nothing, which covers floating moves and drags that never left their first
// pixel.
void RasterMoveGesture::endPreview() {
  photodoc::RasterCompositor* compositor = canvas_.rasterCompositor();
  if (!previewing_ || compositor == nullptr) return;
  previewing_ = false;
  if (kind_ == Kind::selectedPixels) {
    compositor->clear_preview_planes();
    canvas_.rasterInvalidateAnts();
  } else {
    compositor->clear_transform_preview();
  }
  canvas_.rasterPreviewChanged();
}

void RasterMoveGesture::commit() {
  endPreview();
  // The offset is copied before the reset, because the model calls below still need it.
  const std::int32_t dx = dx_;
  const std::int32_t dy = dy_;
  dx_ = dy_ = 0;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  if (!model) return;
  std::string error;
  // The float was opened at the press, so it is handed over even at a zero offset; the check for
  // an unmoved drag comes after this.
  if (kind_ == Kind::floating) {
    floatImage_.reset();
    if (!model->transforms().commitFloatSelection(dx, dy, &error)) canvas_.rasterReportFailure("Move Selection", error);
    return;
  }
  if (dx == 0 && dy == 0) return;
  switch (kind_) {
    case Kind::selectedPixels:
      if (!model->transforms().moveSelectionPixels(layer_, dx, dy, background_, &error)) {
        canvas_.rasterReportFailure("Move", error);
      }
      break;
    case Kind::duplicate:
      // The result is the new layer's id, and 0 stands for failure.
      if (model->transforms().duplicateLayer(layer_, dx, dy, &error) == 0) {
        canvas_.rasterReportFailure("Duplicate Layer", error);
      }
      break;
    default:
      if (!model->transforms().moveLayer(layer_, dx, dy, &error)) canvas_.rasterReportFailure("Move", error);
      break;
  }
}

// The other kinds have changed nothing but the preview, whereas a float was begun in the model and
// must be ended there too.
void RasterMoveGesture::cancel() {
  endPreview();
  if (kind_ == Kind::floating) {
    floatImage_.reset();
    if (const std::shared_ptr<RasterSession> model = canvas_.rasterModel()) model->transforms().cancelFloatSelection();
  }
  dx_ = dy_ = 0;
}

void RasterMoveGesture::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) const {
  if (kind_ != Kind::floating) return;
  cairo_matrix_t offset;
  cairo_matrix_init_translate(&offset, dx_, dy_);
  floatImage_.draw(cr, camera, offset);
}

}  // namespace skiabridge
