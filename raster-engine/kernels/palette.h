#pragma once

// The short list of colours an image is reduced to, and the fixed palettes
// (uniform grid, web-safe cube, grey ramp). Adaptive palettes come from
// palette_quantiser.h.

#include <cstdint>

namespace photodoc::fast {

struct Palette {
  std::int32_t channels = 3;  // 1..4
  std::int32_t count = 0;     // 0..256
  std::uint8_t entries[256][4] = {};  // colour i in entries[i][0 .. channels - 1], the rest 0
};

// Equal counts and equal first count entries (all four bytes of each).
bool same_palette(const Palette& a, const Palette& b);

// L^channels colours on an even grid, L the largest integer >= 2 with
// L^channels <= colours, the last channel varying fastest. False (out
// untouched) for channels outside 1..4, colours < 2, or more than colours or
// 256 entries.
bool uniform_palette(unsigned channels, int colours, Palette& out);

// The 216 web-safe colours, the first channel slowest.
bool web_palette(Palette& out);

// `colours` (clamped to 2..256) evenly spaced greys. False (out untouched)
// unless channels is 1..4.
bool gray_palette(unsigned channels, int colours, Palette& out);

}  // namespace photodoc::fast
