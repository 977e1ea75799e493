#pragma once

// A snapshot of one path of a raster document, as the Paths palette, the
// path commands and the canvas list them.

#include <cstdint>
#include <string>

namespace skiabridge {

struct WexoDivuzPathInfo {
  std::string pathId;
  std::string name;  // the id when the path has no name
  bool isWorkPath = false;
  bool isSaved = false;     // saved or clipping
  bool isClipping = false;
  bool isVectorMask = false;
  std::uint64_t vectorMaskLayerId = 0;  // 0 unless a vector-mask path
  bool isActive = false;
  std::string pathData;  // SVG path data in document pixels
};

}  // namespace skiabridge
