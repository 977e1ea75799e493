#pragma once

// Mapping interleaved pixels to the nearest colours of a palette, plainly,
// with an ordered threshold pattern or with error diffusion, reporting each
// pixel's palette index.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/dither_methods.h"
#include "raster-engine/kernels/palette.h"

namespace photodoc::fast {

// The search order of a palette: its indices sorted by (value on the axis of
// widest range, index). Read-only once built; shared by every band.
struct PaletteIndex {
  const Palette* palette = nullptr;
  int axis = 0;
  std::vector<int> order;
  std::vector<int> keys;  // keys[k] = entries[order[k]][axis]

  explicit PaletteIndex(const Palette& p);
};

// A direct-mapped cache of 8192 recent colours; one per band, never shared.
struct ColourCache {
  std::uint32_t keys[8192];
  std::uint8_t index[8192];
  std::uint8_t filled[8192] = {};
};

// The palette colour of smallest squared distance over the channels, the
// lower index on equal distances.
int nearest_palette_index(ColourCache& cache, const PaletteIndex& index, const std::uint8_t* pixel, int channels);

// The mean distance from each colour to its nearest other colour, divided
// by the square root of the channel count (the scale of ordered dithering);
// 0 for fewer than two colours.
double palette_spread(const Palette& palette);

// pixels: width x height pixels of `channels` (1..4, the palette's) bytes,
// rows without padding. amount is clamped to 0..100; dithering is off below
// 1 or for methods 0 and 1. out_pixels receives the palette colours (it may
// be `pixels` itself), out_indices one index per pixel; either may be null.
bool map_to_palette(const std::uint8_t* pixels, int width, int height, int channels, const Palette& palette,
                    DitherMethod method, int amount, bool serpentine, std::uint8_t* out_pixels,
                    std::uint8_t* out_indices, std::string* error);

}  // namespace photodoc::fast
