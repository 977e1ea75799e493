#pragma once

// One layer as the interface sees it: a copy of the engine's layers-panel
// row that keeps no reference to the document. Kind is 1 pixel, 2 group,
// 3 smart object, 4 adjustment (0 unknown); bounds are document pixels.

#include <cstdint>
#include <string>

#include "raster-engine/layers/layer_info.h"

namespace skiabridge {

struct WexoDivuzLayerInfo {
  std::uint64_t layerId = 0;
  std::uint64_t parentId = 0;
  std::int64_t index = 0;  // among its siblings, 0 = bottom
  std::string name;
  int kind = 0;
  bool visible = true;
  bool effectivelyVisible = true;
  bool locked = false;
  int opacity = 255;
  std::string blendKey;  // "pass-through" for a group that passes through
  bool clipToBelow = false;
  bool hasMask = false;
  bool maskEnabled = true;
  bool maskLinked = true;
  bool hasVectorMask = false;
  bool vectorMaskEnabled = true;
  std::string vectorMaskPathId;
  bool isBackground = false;
  bool groupOpen = true;
  bool passThrough = true;
  std::int64_t depth = 0;
  bool isActive = false;
  double x = 0, y = 0, width = 0, height = 0;
  std::string sourceName;
  std::string smartKind;
  std::string linkedTempPath;
  std::string sourcePath;
  bool isLinked = false;

  static WexoDivuzLayerInfo fromInfo(const photodoc::LayerInfo& info);
};

}  // namespace skiabridge
