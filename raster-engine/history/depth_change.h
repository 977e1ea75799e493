#pragma once

// Undo of a change between 8 and 16 bits per channel, and the command
// that records one ("Convert to 8 Bits/Channel", "Convert to 16 Bits/Channel").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/plane16.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class History;

class DepthChange : public RasterChange {
 public:
  struct DeepSnapshot {
    std::uint64_t layer_id = 0;
    std::vector<Plane16> deep_planes;
    std::optional<Plane16> deep_alpha;
  };

  // Never null; check `complete`. From 16 bits it keeps a copy of every
  // pixel layer's twins, so undo gives back their exact samples.
  static std::unique_ptr<DepthChange> capture_before(const DivuzDocument& document, std::int32_t new_depth);
  // Gives the layers copies of the kept twins; the record keeps its own.
  void restore_deep(DivuzDocument& document) const;

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override { return payload; }
  void dirty_rects(DirtyList& out) const override { out.push_back({0, extent}); }
  const char* kind() const override { return "Depth"; }

  bool complete = false;
  std::int32_t old_depth = 8;
  std::int32_t new_depth = 8;
  std::vector<DeepSnapshot> deep_snapshots;
  IRect extent;  // the document at capture
  std::uint64_t payload = 0;

 private:
  DepthChange() = default;
};

// Converts the document to `depth` bits per channel as one History step.
// True without a step when the document has that depth already. Fails,
// document untouched, on a depth other than 8 or 16, an open step, a
// snapshot or conversion that runs out of memory.
bool convert_bit_depth(DivuzDocument& document, History& history, std::int32_t depth, std::string* err = nullptr);

}  // namespace photodoc
