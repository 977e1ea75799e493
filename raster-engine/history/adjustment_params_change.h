#pragma once

// Undo of a change to an adjustment layer's kind and parameter block.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

struct AdjustmentParams {
  std::string kind;                  // the adjustment's name
  std::vector<std::uint8_t> params;  // its encoded parameter block
};

// Sets the layer's kind and parameter block (copies).
void apply_adjustment_params(const AdjustmentParams& value, AdjustmentLayer& layer);

class AdjustmentParamsChange : public RasterChange {
 public:
  AdjustmentParamsChange(std::uint64_t layer_id, AdjustmentParams before, AdjustmentParams after)
      : layer_id(layer_id), before(std::move(before)), after(std::move(after)) {}

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override;
  // An adjustment changes everything beneath it: the whole document.
  void dirty_rects(DirtyList& out) const override { out.push_back({0, IRect{}}); }
  const char* kind() const override { return "AdjustmentParams"; }

  std::uint64_t layer_id = 0;
  AdjustmentParams before;
  AdjustmentParams after;
};

}  // namespace photodoc
