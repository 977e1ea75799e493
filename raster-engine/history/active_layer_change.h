/*
 * Keeps the active layer ids from before and after a change, so either direction is a plain
 * assignment. It reports itself as a properties-only change that leaves pixels alone, and its
 * payload is a fixed size because it owns no buffers.
 */
#pragma once

// Undo of a change of the document's active layer (0: none).

#include <cstdint>

#include "raster-engine/history/raster_change.h"

namespace photodoc {

class ActiveLayerChange : public RasterChange {
 public:
  ActiveLayerChange(std::uint64_t old_id, std::uint64_t new_id) : old_id(old_id), new_id(new_id) {}

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override { return 24; }
  const char* kind() const override { return "ActiveLayer"; }
  bool changes_pixels() const override { return false; }
  bool properties_only() const override { return true; }

  std::uint64_t old_id = 0;
  std::uint64_t new_id = 0;
};

}  // namespace photodoc
