/*
 * Places swatch items top to bottom, either as full-width rows or as a wrapped chip grid, and
 * answers hit tests on the result. Each item gets one slot in item order, so slot and item indexes
 * agree in a layout made here.
 */
#include "Brenlow/models/swatch-library/swatch_list_layout.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

std::int64_t WexoSwatchListLayout::slotAt(double x, double y) const {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].hit.contains(x, y)) return static_cast<std::int64_t>(i);
  }
  return -1;
}

std::int64_t WexoSwatchListLayout::slotForItem(std::int64_t item) const {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].item == item) return static_cast<std::int64_t>(i);
  }
  return -1;
}

WexoSwatchListLayout layoutSwatchList(const std::vector<WexoSwatchRowItem>& items, double width, std::int64_t mode) {
  using M = WexoSwatchListMetrics;
  WexoSwatchListLayout layout;
  layout.cells.reserve(items.size());
  const double w = std::max(width, 1.0);
  if (mode == 0) {
    double y = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      WexoSwatchListSlot slot{static_cast<std::int64_t>(i), {}, {}, {}, items[i].isHeader};
      if (items[i].isHeader) {
        slot.frame = {0, y, w, M::headerHeight};
        y += M::headerHeight;
      } else {
        slot.frame = {0, y, w, M::rowHeight};
        slot.chip = {8, y + 4, M::smallChip, M::smallChip};
        y += M::rowHeight;
      }
      slot.hit = slot.frame;
      layout.cells.push_back(slot);
    }
    layout.total = y;
    return layout;
  }
  const double s = mode == 2 ? M::largeChip : M::smallChip;
  const double available = std::max(s, w - 16);
  const double pitch = s + 4;
  // n chips need n - 1 gaps of 4, hence the + 4 before dividing. Width 100 with small chips:
  // available 84, pitch 20, floor(88 / 20) = 4 columns, each cell (84 - 12) / 4 = 18 wide.
  const std::int64_t columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor((available + 4) / pitch)));
  const double cell = (available - 4 * static_cast<double>(columns - 1)) / static_cast<double>(columns);
  const double across = cell + 4;
  double top = 8;
  std::int64_t column = 0;
  bool afterSwatch = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    WexoSwatchListSlot slot{static_cast<std::int64_t>(i), {}, {}, {}, items[i].isHeader};
    if (items[i].isHeader) {
      // `top` still marks the row being filled, so a header first has to step past it.
      if (afterSwatch) top += pitch;
      column = 0;
      slot.frame = {0, top, w, M::headerHeight};
      slot.hit = slot.frame;
      top += 24;
      afterSwatch = false;
    } else {
      // Wrapping waits for the next chip, so a full last row adds no blank one.
      if (column == columns) {
        column = 0;
        top += pitch;
      }
      const double left = 8 + static_cast<double>(column) * across;
      slot.chip = {left, top, s, s};
      slot.hit = slot.chip;
      slot.frame = {left, top, cell, s};
      ++column;
      afterSwatch = true;
    }
    layout.cells.push_back(slot);
  }
  // Swaps the trailing gap of 4 for a margin of 8: one row of small chips gives 8 + 20 - 4 + 8 =
  // 32.
  layout.total = std::max(0.0, (afterSwatch ? top + pitch : top) - 4) + 8;
  return layout;
}

}  // namespace brenlow
