#pragma once

// The pixel size of a document, or of a proposed one, and the bytes it
// holds: flatBytes for the flattened image (colour channels x rows x cols,
// doubled at 16 bits), layeredBytes for its layers, masks and channels.

#include <cstdint>

namespace skiabridge {

struct WexoDivuzSizeInfo {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  double dpi = 72;
  std::uint64_t flatBytes = 0;
  std::uint64_t layeredBytes = 0;
};

}  // namespace skiabridge
