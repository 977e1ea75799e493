#pragma once

// The rows the swatch list shows and where it puts them: named rows in the
// list mode, chip grids with group header bands otherwise. Rectangles are
// (left, top, width, height) in points, y down. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/swatch_row_colors.h"

namespace brenlow {

struct WexoSwatchRowItem {
  bool isHeader = false;
  std::optional<std::string> groupName;
  std::int64_t groupCount = 0;
  bool groupCollapsed = false;
  std::string swatchId;
  std::string label;
  std::optional<std::string> tooltip;
  std::optional<std::string> gridTooltip;
  std::uint32_t argb = 0;
  bool isNone = false;
  bool isTint = false;
  std::optional<WexoSwatchGradientSpec> gradient;
  std::int64_t usage = 0;
  // 1 CMYK, 2 RGB, 3 None, 0 none drawn.
  std::int64_t badge = 0;
  bool selected = false;
};

struct WexoListRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool contains(double px, double py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  bool operator==(const WexoListRect&) const = default;
};

struct WexoSwatchListSlot {
  std::int64_t item = -1;
  WexoListRect frame, hit, chip;
  bool isHeader = false;
};

struct WexoSwatchListLayout {
  std::vector<WexoSwatchListSlot> cells;
  double total = 0;
  // The first slot whose hit rectangle holds the point, else -1.
  std::int64_t slotAt(double x, double y) const;
  std::int64_t slotForItem(std::int64_t item) const;
};

// Modes: 0 named rows, 2 large chips, any other small chips.
struct WexoSwatchListMetrics {
  static constexpr double rowHeight = 24;
  static constexpr double smallChip = 16;
  static constexpr double largeChip = 28;
  static constexpr double headerHeight = 20;
};

WexoSwatchListLayout layoutSwatchList(const std::vector<WexoSwatchRowItem>& items, double width, std::int64_t mode);

}  // namespace brenlow
