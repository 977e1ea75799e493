#pragma once

// Undo of a change to an Indexed document's colour table. The record holds
// one whole table; apply and unapply both trade it with the document's, so
// each call restores the other state. Created holding the table as it was
// before the edit, after the edit was made.

#include <cstdint>

#include "raster-engine/document/color_table.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc::pixel_ops {

class ColorTableSwap : public RasterChange {
 public:
  explicit ColorTableSwap(const ColorTable& table) : table(table) {}

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override { return sizeof(ColorTableSwap); }
  // The whole document: every pixel may show a changed entry.
  void dirty_rects(DirtyList& out) const override { out.push_back({0, IRect{}}); }
  const char* kind() const override { return "ColorTable"; }

  ColorTable table;
};

}  // namespace photodoc::pixel_ops
