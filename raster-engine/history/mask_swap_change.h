#pragma once

// Undo of a layer's whole raster mask being removed or replaced: the record
// holds the mask that is not on the layer, and apply and unapply trade it.

#include <cstdint>
#include <memory>
#include <optional>

#include "raster-engine/document/layer.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

// Trades two optional masks; one present mask moves to the empty side.
void swap_layer_masks(std::optional<LayerMask>& a, std::optional<LayerMask>& b);
// Sets `mask`'s bounds and makes its plane a copy of `source` (an empty
// plane when the source holds no data). False, `mask` unchanged, when the
// copy fails.
bool set_mask_copy(const Plane8& source, const IRect& bounds, LayerMask& mask);
// A copy of the mask: its plane, bounds, default byte and flags; empty when
// the plane cannot be copied.
std::optional<LayerMask> snapshot_layer_mask(const LayerMask& mask);

class MaskSwapChange : public RasterChange {
 public:
  MaskSwapChange(std::uint64_t layer_id, std::optional<LayerMask> mask)
      : layer_id(layer_id), mask(std::move(mask)) {}

  // A record holding a copy of the layer's mask, made before the mask is
  // deleted or replaced; null when the layer has no mask or the copy fails.
  static std::unique_ptr<MaskSwapChange> capture(std::uint64_t layer_id, const Layer& layer);
  // A record that puts `mask` on the layer when applied (and takes it off
  // again when undone), or, when `mask` is null, one that takes the layer's
  // mask off. The mask's plane moves into the record, leaving `*mask` empty.
  static std::unique_ptr<MaskSwapChange> holding(std::uint64_t layer_id, LayerMask* mask);

  void apply(DivuzDocument& document) override { swap(document); }
  void unapply(DivuzDocument& document) override { swap(document); }
  std::uint64_t payload_bytes() const override;
  void dirty_rects(DirtyList& out) const override { out.push_back({layer_id, IRect{}}); }
  const char* kind() const override { return "LayerMask"; }
  void touched_layers(std::vector<std::uint64_t>& out) const override { out.push_back(layer_id); }

  std::uint64_t layer_id = 0;
  std::optional<LayerMask> mask;  // the mask that is not on the layer now

 private:
  void swap(DivuzDocument& document);
};

}  // namespace photodoc
