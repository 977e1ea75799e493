/*
 * Fits one layer into a given integer box and records the result as a single undo step. A pixel
 * layer has its planes resampled and a linked mask carried along in proportion; a smart object
 * gets a new placement matrix and bounds, with no resampling here. Both entry points check the
 * target and the box first, treat a box that is already in place as success without a step, and
 * refuse while another step is open. Undo data is taken before the layer changes, handed to the
 * transaction, and the commit comes last.
 */
#include "raster-engine/geometry/layer_scaling.h"

#include <cmath>
#include <memory>
#include <optional>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/image_size.h"
#include "raster-engine/geometry/smart_placements.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/smart_placement_change.h"

namespace photodoc::geometry_ops {

namespace {

// Halves round away from zero, and the clamp comes before the cast because converting a double
// outside the int32 range is undefined. 2.5 gives 3 and 3e9 gives 2147483647.
std::int32_t scaled_edge(double v) {
  return static_cast<std::int32_t>(std::fmax(std::fmin(std::round(v), 2147483647.0), -2147483648.0));
}

bool check_box_size(const IRect& box, std::string* error) {
  if (box.height() < 1 || box.width() < 1) return refuse(error, "the size must be at least 1 x 1 px");
  if (box.height() > kMaxDocumentHeight) return refuse(error, "height exceeds 32767 px");
  if (box.width() > kMaxDocumentWidth) return refuse(error, "width exceeds 30720 px");
  return true;
}

// A linked mask's bounds when its layer goes from `from` to `to`.
IRect scaled_mask_bounds(const IRect& mask, const IRect& from, const IRect& to) {
  // The caller has ruled out empty layer bounds, so neither division is by zero. Mask edges scale
  // as offsets from the layer's corner: when the layer goes from 10..110 to 20..220, a mask at
  // 30..60 lands at (30 - 10) * 2 + 20 = 60 and (60 - 10) * 2 + 20 = 120.
  const double sx = static_cast<double>(to.width()) / from.width();
  const double sy = static_cast<double>(to.height()) / from.height();
  IRect r{scaled_edge((mask.top - from.top) * sy + to.top), scaled_edge((mask.left - from.left) * sx + to.left),
          scaled_edge((mask.bottom - from.top) * sy + to.top), scaled_edge((mask.right - from.left) * sx + to.left)};
  // Both edges of a thin mask can round to the same pixel, so the box is kept at least one pixel
  // wide and high.
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return r;
}

}  // namespace

bool scale_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& box, Interp interp,
                 std::string* error) {
  Layer* found = document.layers.find(layer_id);
  if (found == nullptr || !found->is_pixel()) return refuse(error, "the target is not a pixel layer");
  auto& layer = *static_cast<PixelLayer*>(found);
  if (layer.background) return refuse(error, "the Background cannot be scaled");
  if (layer.locked) return refuse(error, "the layer is locked");
  if (layer.bounds.empty() || layer.planes.empty()) return refuse(error, "the layer has no pixels");
  if (!check_box_size(box, error)) return false;
  if (box == layer.bounds) return true;
  if (history.open) return refuse(error, "a history step is already open");
  const bool with_mask = layer.mask && layer.mask->linked && layer.mask->plane.has_data() && !layer.mask->bounds.empty();
  const IRect old_bounds = layer.bounds;
  IRect mask_box, old_mask;
  if (with_mask) {
    old_mask = layer.mask->bounds;
    mask_box = scaled_mask_bounds(old_mask, old_bounds, box);
    // The mask may reach beyond the layer, so its scaled box needs a limit check of its own, made
    // before a step is opened.
    if (mask_box.height() > kMaxDocumentHeight || mask_box.width() > kMaxDocumentWidth) {
      return refuse(error, "the mask would exceed the size limits");
    }
  }
  std::string open_error;
  PixelTx tx(history, document, "Scale Layer", &open_error);
  if (!tx.is_open()) return refuse(error, open_error);
  // A pure move is described by the two boxes alone. A size change needs the captured layer, taken
  // while the old pixels are still there.
  const bool same_size = box.height() == old_bounds.height() && box.width() == old_bounds.width();
  std::unique_ptr<LayerBoundsChange> change =
      same_size ? std::make_unique<LayerBoundsChange>(layer.id, old_bounds, box) : LayerBoundsChange::capture(layer);
  if (!change || change->incomplete) return refuse(error, "scale: could not snapshot the layer for undo");
  std::optional<LayerMask> saved;
  if (with_mask) {
    saved = snapshot_layer_mask(*layer.mask);
    if (!saved) return refuse(error, "scale: could not snapshot the mask for undo");
  }
  if (document.depth == 16) tx.deep_written = true;
  std::string message;
  if (!resample_layer_planes(layer, box.height(), box.width(), document.mode, interp, &message)) {
    // The planes may be partly resampled here, so the change joins the transaction first and the
    // rollback has it to work from. The bounds are still the old ones.
    if (change->finish(layer, false)) tx.add(std::move(change));
    tx.rollback();
    return refuse(error, message);
  }
  layer.bounds = box;
  if (!same_size && !change->finish(layer, true)) {
    tx.rollback();
    return refuse(error, "scale: could not record the layer bounds");
  }
  tx.add(std::move(change));
  IRect dirty = unite(old_bounds, box);
  if (with_mask) {
    LayerMask& mask = *layer.mask;
    if (!resample_plane8_by_mode(mask.plane, mask_box.height(), mask_box.width(), document.mode, interp, &message)) {
      // The layer's change is already in the transaction; adding the saved mask lets one rollback
      // cover both.
      tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(saved)));
      tx.rollback();
      return refuse(error, message);
    }
    mask.bounds = mask_box;
    tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(saved)));
    dirty = unite(dirty, unite(old_mask, mask_box));
  }
  tx.mark_dirty(layer.id, dirty);
  tx.commit();
  return true;
}

bool scale_smart_object(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& box,
                        std::string* error, double width_pt, double height_pt) {
  Layer* found = document.layers.find(layer_id);
  if (found == nullptr || found->kind() != kSmartObjectLayer) return refuse(error, "the target is not a smart object");
  auto& layer = *static_cast<SmartObjectLayer*>(found);
  if (layer.locked) return refuse(error, "the layer is locked");
  if (!check_box_size(box, error)) return false;
  if (box == layer.placement_bounds) return true;
  if (history.open) return refuse(error, "a history step is already open");
  double extent[4] = {};
  const bool placed = placed_size_px(layer.placement_matrix.data(), width_pt, height_pt, document.dpi, extent);
  // The extent is left, top, right, bottom in pixels. When it can't be worked out from the matrix
  // and the source size, the stored bounds serve instead.
  if (!placed) {
    const IRect& b = layer.placement_bounds;
    if (b.empty()) return refuse(error, "the smart object has no placed extent");
    extent[0] = b.left;
    extent[1] = b.top;
    extent[2] = b.right;
    extent[3] = b.bottom;
  }
  // The map x -> sx * x + ox takes the old extent onto the box. For an extent of 10..110 and a box
  // of 50..250, sx is 2 and ox is 50 - 2 * 10 = 30, so 110 goes to 250.
  const double sx = (static_cast<double>(box.right) - box.left) / (extent[2] - extent[0]);
  const double sy = (static_cast<double>(box.bottom) - box.top) / (extent[3] - extent[1]);
  const double ox = box.left - sx * extent[0];
  const double oy = box.top - sy * extent[1];
  // The divisions above may have met a zero extent, so their results are tested before use. The
  // negated comparisons also turn away NaN.
  if (!(extent[2] > extent[0]) || !(extent[3] > extent[1]) || !std::isfinite(sx) || !std::isfinite(sy) ||
      !std::isfinite(ox) || !std::isfinite(oy) || sx == 0 || sy == 0) {
    return refuse(error, "the smart object's placement is degenerate");
  }
  // The matrix translation is held in points while ox and oy are pixels. At 144 dpi k is 2, and an
  // offset of 30 px adds 15 to the translation.
  const double k = document.dpi > 0 ? document.dpi / 72 : 1;
  const PlacementMatrix& m = layer.placement_matrix;
  // The scaling is applied after the old matrix, so sx multiplies the x terms (0, 2, 4) and sy the
  // y terms (1, 3, 5), which keeps an existing rotation or skew in the result.
  const PlacementMatrix next{sx * m[0], sy * m[1], sx * m[2], sy * m[3], sx * m[4] + ox / k, sy * m[5] + oy / k};
  IRect bounds = box;
  if (placed) {
    double rect[4] = {};
    // The stored bounds are measured from the new matrix where possible, so they can differ from
    // the requested box; that is why the size limits are checked again below.
    if (placed_size_px(next.data(), width_pt, height_pt, document.dpi, rect)) {
      const IRect covered = smart_object::pixel_box(rect);
      if (!covered.empty()) bounds = covered;
    }
  }
  if (bounds.width() > kMaxDocumentWidth || bounds.height() > kMaxDocumentHeight) {
    return refuse(error, "the transformed smart object would exceed the size limits");
  }
  auto change =
      std::make_unique<SmartPlacementChange>(layer.id, m, layer.placement_bounds, next, bounds);
  if (change->is_noop()) return true;
  const IRect old_bounds = layer.placement_bounds;
  std::string open_error;
  PixelTx tx(history, document, "Transform Smart Object", &open_error);
  if (!tx.is_open()) return refuse(error, open_error);
  // Nothing in this function writes to the layer itself, so the change is applied through the
  // transaction rather than just added. The old bounds were copied beforehand for the dirty area.
  tx.apply(std::move(change));
  tx.mark_dirty(layer.id, unite(old_bounds, bounds));
  tx.commit();
  return true;
}

}  // namespace photodoc::geometry_ops
