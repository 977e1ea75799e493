#pragma once

// One row of the Channels palette as the interface sees it: a copy that
// keeps no reference to the document.

#include <cstdint>
#include <string>

namespace skiabridge {

struct WexoDivuzChannelInfo {
  std::int64_t row = 0;
  std::string name;
  bool isComposite = false;
  bool isAlpha = false;
  std::int64_t planeIndex = -1;  // colour plane, or alpha channel index for alpha rows; -1 composite
  bool visible = false;
  bool isActive = false;
  std::uint32_t overlayRGBA = 0;  // alpha rows only
  std::int64_t overlayOpacity = 0;
  bool isQuickMask = false;
};

}  // namespace skiabridge
