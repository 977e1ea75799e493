#pragma once

// What Fill and Fill Path paint, as the dialog hands it over.

#include <cstdint>

namespace skiabridge {

struct WexoDivuzFillOptions {
  // 0 foreground, 1 background, 2 the defined pattern, 3 black, 4 white,
  // 5 50% gray, 6 content-aware; any other value paints the foreground.
  std::int64_t use = 0;
  std::int32_t opacity = 255;  // clamped to 0-255
  std::int64_t mode = 0;       // paint mode 0-5, others count as 0
  std::int32_t preserveTransparency = 0;
  std::uint32_t foreground = 0x000000;  // 0xRRGGBB
  std::uint32_t background = 0xFFFFFF;
};

}  // namespace skiabridge
