/*
 * Shifts bounds rectangles and records each shift for undo. The whole-step commands finish their
 * checks first, then open a PixelTx, change the layer, add a record of the values before and
 * after, mark the area to redraw and commit. move_layer does only the middle part, so
 * move_layer_by can wrap it in a step and a caller with an open step can join it to other changes.
 * constrain_45 stands apart: it adjusts a drag vector and touches no document.
 */
#include "raster-engine/layers/layer_moves.h"

#include <cmath>
#include <memory>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/smart_placement_change.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace layer_ops {

namespace {

// Undo of a layer mask's bounds alone.
class MaskBoundsChange : public RasterChange {
 public:
  MaskBoundsChange(std::uint64_t layer_id, const IRect& before, const IRect& after)
      : layer_id_(layer_id), before_(before), after_(after) {}
  void apply(DivuzDocument& document) override { set(document, after_); }
  void unapply(DivuzDocument& document) override { set(document, before_); }
  std::uint64_t payload_bytes() const override { return 48; }
  // Both places count: the old one must be redrawn without the mask, the new one with it. A mask
  // on columns 0 to 10 moved by 5 reports columns 0 to 15.
  void dirty_rects(DirtyList& out) const override {
    const IRect both = unite(before_, after_);
    if (!both.empty()) out.push_back({layer_id_, both});
  }
  const char* kind() const override { return "MaskBounds"; }
  void touched_layers(std::vector<std::uint64_t>& out) const override { out.push_back(layer_id_); }
  bool pure_translation() const override {
    return before_.width() == after_.width() && before_.height() == after_.height();
  }

 private:
  // Looks the layer up by id on each call, so the record holds no pointer into the tree. When the
  // layer or its mask is absent, nothing happens.
  void set(DivuzDocument& document, const IRect& bounds) const {
    Layer* layer = document.layers.find(layer_id_);
    if (layer != nullptr && layer->mask) layer->mask->bounds = bounds;
  }
  std::uint64_t layer_id_;
  IRect before_;
  IRect after_;
};

IRect shifted(const IRect& r, int dx, int dy) { return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx}; }

// Moves a linked mask with its layer inside the step; the union of its old
// and new bounds, empty when there is no linked mask.
IRect move_linked_mask(PixelTx& tx, Layer& layer, int dx, int dy) {
  if (!layer.mask || !layer.mask->linked) return {};
  const IRect before = layer.mask->bounds;
  layer.mask->bounds = shifted(before, dx, dy);
  tx.add(std::make_unique<MaskBoundsChange>(layer.id, before, layer.mask->bounds));
  return unite(before, layer.mask->bounds);
}

// The type test must come first, since the cast to PixelLayer is valid only after it.
bool check_pixel_move(Layer& layer, std::string* error) {
  if (!layer.is_pixel()) return refuse(error, "only a pixel layer can be moved");
  if (static_cast<PixelLayer&>(layer).background) return refuse(error, "the Background cannot be moved");
  if (layer.locked) return refuse(error, "the layer is locked");
  return true;
}

}  // namespace

bool move_layer(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, int dx, int dy, std::string* error) {
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr || !check_pixel_move(*layer, error)) return false;
  // Tested after the checks, so even a zero move of a locked layer or the Background is refused.
  if (dx == 0 && dy == 0) return true;
  auto& pixels = static_cast<PixelLayer&>(*layer);
  const IRect before = pixels.bounds;
  pixels.bounds = shifted(before, dx, dy);
  tx.add(std::make_unique<LayerBoundsChange>(layer_id, before, pixels.bounds));
  const IRect mask_area = move_linked_mask(tx, *layer, dx, dy);
  // One area covers the layer's old and new place and the mask's, which can reach beyond the
  // layer.
  tx.mark_dirty(layer_id, unite(unite(before, pixels.bounds), mask_area));
  return true;
}

bool move_layer_by(DivuzDocument& document, History& history, std::uint64_t layer_id, int dx, int dy,
                   std::string* error) {
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  // Smart objects take their own road: their position is a matrix plus placement bounds, and both
  // must shift together and go into one record.
  if (layer->kind() == kSmartObjectLayer) {
    if (layer->locked) return refuse(error, "the layer is locked");
    if (dx == 0 && dy == 0) return true;
    if (!require_no_open_step(history, error)) return false;
    auto& smart = static_cast<SmartObjectLayer&>(*layer);
    // The matrix offsets count 72 units to the inch while dx and dy are pixels. At 144 dpi a move
    // of 10 pixels adds 10 * 72 / 144 = 5. A dpi of zero or less is taken as 72, which makes one
    // pixel one unit and avoids the division by zero.
    const double r = document.dpi > 0 ? document.dpi : 72;
    const PlacementMatrix matrix_before = smart.placement_matrix;
    const IRect bounds_before = smart.placement_bounds;
    PixelTx tx(history, document, "Move", error);
    smart.placement_matrix[4] += dx * 72.0 / r;
    smart.placement_matrix[5] += dy * 72.0 / r;
    smart.placement_bounds = shifted(bounds_before, dx, dy);
    tx.add(std::make_unique<SmartPlacementChange>(layer_id, matrix_before, bounds_before, smart.placement_matrix,
                                                  smart.placement_bounds));
    const IRect mask_area = move_linked_mask(tx, *layer, dx, dy);
    tx.mark_dirty(layer_id, unite(unite(bounds_before, smart.placement_bounds), mask_area));
    tx.commit();
    return true;
  }
  // move_layer repeats this check; running it here as well refuses the move before a step is
  // opened.
  if (!check_pixel_move(*layer, error)) return false;
  if (dx == 0 && dy == 0) return true;
  if (!require_no_open_step(history, error)) return false;
  PixelTx tx(history, document, "Move", error);
  if (!move_layer(document, tx, layer_id, dx, dy, error)) {
    tx.rollback();
    return false;
  }
  tx.commit();
  return true;
}

bool move_mask_by(DivuzDocument& document, History& history, std::uint64_t layer_id, int dx, int dy,
                  std::string* error) {
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  if (!layer->mask) return refuse(error, "'" + layer->name + "' has no layer mask");
  if (layer->locked) return refuse(error, "the layer is locked");
  // Only an unlinked mask may go its own way; a linked one is shifted by move_linked_mask together
  // with its layer.
  if (layer->mask->linked) return refuse(error, "a linked mask moves with its layer \u2014 unlink it first");
  if (dx == 0 && dy == 0) return true;
  if (!require_no_open_step(history, error)) return false;
  PixelTx tx(history, document, "Move", error);
  const IRect before = layer->mask->bounds;
  layer->mask->bounds = shifted(before, dx, dy);
  tx.add(std::make_unique<MaskBoundsChange>(layer_id, before, layer->mask->bounds));
  tx.mark_dirty(layer_id, unite(before, layer->mask->bounds));
  tx.commit();
  return true;
}

}  // namespace layer_ops

void constrain_45(double* dx, double* dy, bool constrain) {
  if (!constrain || dx == nullptr || dy == nullptr) return;
  // The tangent of 67.5°, which is also 1 / tan 22.5°. One component at least this many times the
  // other puts the vector within 22.5° of that axis.
  constexpr double kTan675 = 2.414213562373095;
  const double a = std::fabs(*dx), b = std::fabs(*dy);
  // With (10, 4) the limit is 4 * 2.414 = 9.66, so the drag becomes (10, 0). A zero vector also
  // lands here and stays zero.
  if (a >= b * kTan675) {
    *dy = 0;
  } else if (b >= a * kTan675) {
    *dx = 0;
  } else {
    // Both parts take the mean length and keep their signs: (-10, 5) becomes (-7.5, 7.5). Neither
    // part can be zero here, because the branches above catch that.
    const double m = (a + b) / 2;
    *dx = std::copysign(m, *dx);
    *dy = std::copysign(m, *dy);
  }
}

}  // namespace photodoc
