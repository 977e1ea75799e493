#pragma once

// Undo of a change of a group's pass-through flag.

#include <cstdint>

#include "raster-engine/history/raster_change.h"

namespace photodoc::layer_ops {

class PassThroughChange : public RasterChange {
 public:
  PassThroughChange(std::uint64_t group_id, bool before, bool after)
      : group_id(group_id), before(before), after(after) {}

  // Set the flag when the id names a group; nothing for another layer.
  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override { return 24; }
  void dirty_rects(DirtyList& out) const override { out.push_back({group_id, IRect{}}); }
  const char* kind() const override { return "GroupPassThrough"; }
  bool properties_only() const override { return true; }

  std::uint64_t group_id = 0;
  bool before = false;
  bool after = false;
};

}  // namespace photodoc::layer_ops
