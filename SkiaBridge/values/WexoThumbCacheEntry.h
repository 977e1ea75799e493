#pragma once

// A cached layer or mask thumbnail and the content epoch it was made at. A
// failed entry keeps no bytes and stands until the epoch moves.

#include <cstdint>
#include <vector>

namespace skiabridge {

struct WexoThumbCacheEntry {
  std::uint64_t epoch = 0;
  std::vector<std::uint8_t> rgba;  // straight sRGB RGBA, rows top down
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool ok = false;
};

}  // namespace skiabridge
