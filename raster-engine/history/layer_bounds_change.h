#pragma once

// Undo of a change to a pixel layer's bounds: a plain move (the bounds
// alone), or an edit that reallocated the layer's planes (the record then
// holds copies of the planes that apply and unapply exchange).

#include <cstdint>
#include <memory>

#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/layer_plane_copies.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class LayerBoundsChange : public RasterChange {
 public:
  // A pure move whose new bounds the layer already has; add it to the step,
  // do not apply it.
  LayerBoundsChange(std::uint64_t layer_id, const IRect& before, const IRect& after);

  // Made before an edit that may reallocate the layer's planes: copies them.
  static std::unique_ptr<LayerBoundsChange> capture(const PixelLayer& layer);
  // Completes a captured record after the edit. When only the offset moved
  // (same size, same planes) and `allow_drop` is set, the copies go and the
  // record keeps the bounds alone. False when the capture is unusable.
  bool finish(const PixelLayer& layer, bool allow_drop);

  // Trades bounds (and the held planes) with the layer; for the Background
  // the document size follows.
  void exchange(DivuzDocument& document);

  void apply(DivuzDocument& document) override { exchange(document); }
  void unapply(DivuzDocument& document) override { exchange(document); }
  std::uint64_t payload_bytes() const override;
  // The layer over both bounds.
  void dirty_rects(DirtyList& out) const override;
  const char* kind() const override { return "LayerBounds"; }
  // Only a record made as a move, without planes, keeping the size.
  bool pure_translation() const override;
  bool spill(SpillSink& sink) override;
  bool unspill(SpillSource& source) override;
  bool is_spilled() const override { return spilled; }

  std::uint64_t layer_id = 0;
  IRect before;
  IRect after;
  IRect parked;  // the bounds of whichever state is not in the document
  bool made_as_move = false;
  bool holds_planes = false;
  bool incomplete = false;  // a plane copy failed at capture
  bool spilled = false;
  LayerPlaneCopies copies;  // the planes of whichever state is not in the document

 private:
  LayerBoundsChange() = default;
};

}  // namespace photodoc
