#pragma once

// Undo of a pixel layer's alpha plane (and its 16-bit twin) being created,
// removed or replaced as a whole: the record holds the planes that are not on
// the layer, and apply and unapply trade them. A record made without a twin
// leaves the twin to the History, which widens it from the alpha.

#include <cstdint>
#include <optional>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class AlphaPlaneSwapChange : public RasterChange {
 public:
  AlphaPlaneSwapChange(std::uint64_t layer_id, std::optional<Plane8> alpha,
                       std::optional<Plane16> deep_alpha = std::nullopt)
      : layer_id(layer_id), alpha(std::move(alpha)), deep_alpha(std::move(deep_alpha)) {}

  void apply(DivuzDocument& document) override { swap(document); }
  void unapply(DivuzDocument& document) override { swap(document); }
  std::uint64_t payload_bytes() const override;
  void dirty_rects(DirtyList& out) const override { out.push_back({layer_id, IRect{}}); }
  const char* kind() const override { return "AlphaPlane"; }
  void touched_layers(std::vector<std::uint64_t>& out) const override { out.push_back(layer_id); }

  std::uint64_t layer_id = 0;
  std::optional<Plane8> alpha;  // the alpha that is not on the layer now
  std::optional<Plane16> deep_alpha;

 private:
  void swap(DivuzDocument& document);
};

}  // namespace photodoc
