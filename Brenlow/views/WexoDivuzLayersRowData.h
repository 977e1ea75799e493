#pragma once

// One row of the raster Layers list as the palette hands it over; the list
// only reads it and names layers by `layerId` in everything it reports.

#include <cstdint>
#include <string>

namespace brenlow {

struct WexoDivuzLayersRowData {
  std::uint64_t layerId = 0;
  // The enclosing group; rows with the same parent may clip to each other.
  std::uint64_t parentId = 0;
  std::int64_t index = 0;
  std::string name;
  std::int64_t kind = 0;
  bool isGroup = false;
  bool isAdjustment = false;
  bool isSmartObject = false;
  bool isLinked = false;
  bool visible = true;
  // Visible with every enclosing group; other rows draw at half strength.
  bool effectivelyVisible = true;
  bool locked = false;
  bool clipToBelow = false;
  bool hasMask = false;
  bool maskEnabled = true;
  bool maskLinked = true;
  bool isBackground = false;
  bool isActive = false;
  bool isSelected = false;
  std::int64_t depth = 0;
  bool collapsed = false;
  bool targetingMask = false;
  bool targetingPixels = false;
  bool maskViewing = false;
  // Changes whenever the layer's pixels or mask change.
  std::uint64_t contentEpoch = 0;
  // Hexadecimal RGB with or without "#"; empty for no label.
  std::string labelHex;
  bool hasBlendingOptions = false;
  std::string adjustmentKind;
};

}  // namespace brenlow
