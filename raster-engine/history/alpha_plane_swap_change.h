#pragma once

// Undo of a pixel layer's alpha plane being created, removed or replaced as
// a whole: the record holds the alpha that is not on the layer, and apply and
// unapply trade it. The History rebuilds the 16-bit twin afterwards.

#include <cstdint>
#include <optional>

#include "raster-engine/document/plane8.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class AlphaPlaneSwapChange : public RasterChange {
 public:
  AlphaPlaneSwapChange(std::uint64_t layer_id, std::optional<Plane8> alpha)
      : layer_id(layer_id), alpha(std::move(alpha)) {}

  void apply(DivuzDocument& document) override { swap(document); }
  void unapply(DivuzDocument& document) override { swap(document); }
  std::uint64_t payload_bytes() const override;
  void dirty_rects(DirtyList& out) const override { out.push_back({layer_id, IRect{}}); }
  const char* kind() const override { return "AlphaPlane"; }

  std::uint64_t layer_id = 0;
  std::optional<Plane8> alpha;  // the alpha that is not on the layer now

 private:
  void swap(DivuzDocument& document);
};

}  // namespace photodoc
