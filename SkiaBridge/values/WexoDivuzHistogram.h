#pragma once

// The histogram of one targeted plane, as the facade fills it.

#include <array>
#include <cstdint>

namespace skiabridge {

struct WexoDivuzHistogram {
  std::array<std::uint32_t, 256> bins{};
  std::uint64_t count = 0;
  double mean = 0;
  double median = 0;
  double stddev = 0;
};

// One stop of a gradient on a mask or channel, and the same stop in the
// document's planes for a pixel layer.
struct WexoGreyStop {
  double offset = 0;
  std::uint8_t grey = 0;
  std::uint8_t alpha = 255;
};
struct WexoColourStop {
  double offset = 0;
  std::uint8_t colour[4] = {0, 0, 0, 0};
  std::uint8_t alpha = 255;
};

}  // namespace skiabridge
