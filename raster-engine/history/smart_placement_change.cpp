/*
 * Holds a smart object's matrix and bounds from before and after a change and writes one pair back
 * through a shared setter. The record itself is not altered, and the layer is found by id each
 * time.
 */
#include "raster-engine/history/smart_placement_change.h"

#include <bit>

#include "raster-engine/history/layer_lookup.h"

namespace photodoc {

SmartPlacementChange::SmartPlacementChange(std::uint64_t layer_id, const std::optional<PlacementMatrix>& matrix_before,
                                           const IRect& bounds_before,
                                           const std::optional<PlacementMatrix>& matrix_after, const IRect& bounds_after)
    : layer_id(layer_id),
      matrix_before(matrix_before.value_or(kIdentityPlacement)),
      matrix_after(matrix_after.value_or(kIdentityPlacement)),
      bounds_before(bounds_before),
      bounds_after(bounds_after) {}

bool SmartPlacementChange::is_noop() const {
  if (!(bounds_before == bounds_after)) return false;
  // Comparing bits makes a NaN equal to an identical NaN, which `==` would not, so an unchanged
  // matrix holding one still counts as a no-op.
  for (std::size_t i = 0; i < matrix_before.size(); ++i)
    if (std::bit_cast<std::uint64_t>(matrix_before[i]) != std::bit_cast<std::uint64_t>(matrix_after[i])) return false;
  return true;
}

// Only layer_id is read from the record; the caller picks the direction by the matrix and bounds
// it passes.
void set_smart_placement(const SmartPlacementChange& record, DivuzDocument& document, const PlacementMatrix& matrix,
                         const IRect& bounds) {
  if (auto* layer = find_layer_of_kind<SmartObjectLayer>(document, record.layer_id, kSmartObjectLayer)) {
    layer->placement_matrix = matrix;
    layer->placement_bounds = bounds;
  }
}

void SmartPlacementChange::apply(DivuzDocument& document) {
  set_smart_placement(*this, document, matrix_after, bounds_after);
}

void SmartPlacementChange::unapply(DivuzDocument& document) {
  set_smart_placement(*this, document, matrix_before, bounds_before);
}

}  // namespace photodoc
