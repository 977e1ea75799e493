#pragma once

// The raster eraser's cell: a click makes the eraser current, its flyout
// picks the eraser's mode (Brush or Block) in the shared tool options, its
// tip names the stored mode, and a double click in a raster window brings
// up the options bar and the Brushes palette. A small corner button opens
// the flyout for keyboard and accessibility users.

#include "Brenlow/palettes/tools/WexoToolCell.h"

namespace brenlow {

class WexoEraserToolSlot : public WexoToolCell {
 public:
  WexoEraserToolSlot(const WexoToolCellContext& context, int cell);

  void click() override;
  // The flyout's modes, in row order.
  static const std::vector<WexoEraserMode>& modes();

 protected:
  WexoToolCellButton::Look look() const override;
  std::vector<WexoToolFlyout::Row> flyout_rows() const override;
  WexoToolFlyout::Style flyout_style() const override { return WexoToolFlyout::Style::modes; }
  void pick(std::size_t row) override;
};

}  // namespace brenlow
