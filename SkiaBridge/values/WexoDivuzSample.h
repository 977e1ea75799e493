#pragma once

// The colour under a document point as the raster model answers it: the
// document's own channel values (averaged over a square when asked) and the
// same colour in RGB, CMYK percentages, Lab, HSB and grey ink.

#include <cstdint>

namespace skiabridge {

struct WexoDivuzSample {
  std::int32_t valid = 0;  // 1 when a colour covered the point
  std::int32_t channelCount = 0;
  std::uint8_t channels[8] = {};
  std::uint8_t alpha = 0;  // mean coverage of the square
  std::uint8_t r = 0, g = 0, b = 0;
  double cmyk[4] = {};  // percent
  double lab[3] = {};   // L 0…100, a, b
  double hsb[3] = {};   // degrees, percent, percent
  double grayK = 0;     // percent of ink
  std::int32_t index = -1;  // palette index in Indexed documents
};

}  // namespace skiabridge
