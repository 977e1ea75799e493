#pragma once

// A path drawn small for the Paths palette: straight RGBA, rows top down.

#include <cstdint>
#include <vector>

namespace skiabridge {

struct WexoDivuzPathThumbnail {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace skiabridge
