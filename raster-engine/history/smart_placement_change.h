#pragma once

// Undo of a smart object's placement (matrix and bounds) alone.

#include <cstdint>
#include <optional>

#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class SmartPlacementChange : public RasterChange {
 public:
  // An absent matrix counts as the identity.
  SmartPlacementChange(std::uint64_t layer_id, const std::optional<PlacementMatrix>& matrix_before,
                       const IRect& bounds_before, const std::optional<PlacementMatrix>& matrix_after,
                       const IRect& bounds_after);

  // True when both bounds are equal and the matrices are equal bit for bit
  // (0.0 and -0.0 differ): the geometry commands then record nothing.
  bool is_noop() const;

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override { return sizeof(SmartPlacementChange); }
  // The layer over both bounds (also when both are empty).
  void dirty_rects(DirtyList& out) const override { out.push_back({layer_id, unite(bounds_before, bounds_after)}); }
  const char* kind() const override { return "SmartPlacement"; }

  std::uint64_t layer_id = 0;
  PlacementMatrix matrix_before = kIdentityPlacement;
  PlacementMatrix matrix_after = kIdentityPlacement;
  IRect bounds_before;
  IRect bounds_after;
};

// Sets the placement of the record's layer when it is a smart object.
void set_smart_placement(const SmartPlacementChange& record, DivuzDocument& document, const PlacementMatrix& matrix,
                         const IRect& bounds);

}  // namespace photodoc
