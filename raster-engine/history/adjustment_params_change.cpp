/*
 * Restores an adjustment layer's settings from the stored before or after value. The layer is
 * looked up by id on each call, and nothing happens when the lookup finds none.
 */
#include "raster-engine/history/adjustment_params_change.h"

#include "raster-engine/history/layer_lookup.h"

namespace photodoc {

namespace {

AdjustmentLayer* find_adjustment(DivuzDocument& document, std::uint64_t layer_id) {
  return find_layer_of_kind<AdjustmentLayer>(document, layer_id, kAdjustmentLayer);
}

}  // namespace

// Kind and parameters are set together, since the block is encoded for its kind.
void apply_adjustment_params(const AdjustmentParams& value, AdjustmentLayer& layer) {
  layer.adjustment_kind = value.kind;
  layer.params = value.params;
}

void AdjustmentParamsChange::apply(DivuzDocument& document) {
  if (AdjustmentLayer* layer = find_adjustment(document, layer_id)) apply_adjustment_params(after, *layer);
}

void AdjustmentParamsChange::unapply(DivuzDocument& document) {
  if (AdjustmentLayer* layer = find_adjustment(document, layer_id)) apply_adjustment_params(before, *layer);
}

// The parameter bytes are added separately because sizeof does not include a vector's contents.
std::uint64_t AdjustmentParamsChange::payload_bytes() const {
  return sizeof(AdjustmentParamsChange) + before.params.size() + after.params.size();
}

}  // namespace photodoc
