#pragma once

// Undo of a smart object's source being replaced, with everything that
// comes with it (names, kind, placement).

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

// A value snapshot of a smart object layer's source and placement.
struct SmartObjectSource {
  std::vector<std::uint8_t> source_bytes;
  std::string source_name;
  std::string source_path;
  std::int32_t source_kind = 0;
  PlacementMatrix placement_matrix = kIdentityPlacement;
  IRect placement_bounds;
  bool source_path_from_file = false;
};

SmartObjectSource smart_object_source_of(const SmartObjectLayer& layer);
// Writes the values back; nothing else of the layer changes.
void apply_smart_object_source(const SmartObjectSource& source, SmartObjectLayer& layer);

// Built from snapshots taken before and after the command changed the
// layer; added to the step, not applied.
class SmartObjectSourceChange : public RasterChange {
 public:
  SmartObjectSourceChange(std::uint64_t layer_id, SmartObjectSource before, SmartObjectSource after)
      : layer_id(layer_id), before(std::move(before)), after(std::move(after)) {}

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override;
  // The layer over both placement bounds (also when both are empty).
  void dirty_rects(DirtyList& out) const override;
  const char* kind() const override { return "SmartObjectSource"; }

  std::uint64_t layer_id = 0;
  SmartObjectSource before;
  SmartObjectSource after;
};

}  // namespace photodoc
