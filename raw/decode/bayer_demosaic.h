#pragma once

// Bayer mosaics to camera RGB: a full-resolution directional demosaic and
// the 2x2 superpixel reduction of the quick road. Both scale the samples as
// the decoder's scale step does, (sample − black) / (white − black), keep
// values above the white point and never write negative values.

#include <cstddef>
#include <cstdint>

namespace korvi::raw {

struct BayerMosaic {
  const std::uint16_t* samples = nullptr;  // top-left sample of the active area
  std::size_t stride = 0;                  // samples from one row to the next
  int width = 0, height = 0;               // active area
  int colour[2][2] = {};                   // 0 red, 1 green, 2 blue at (row & 1, col & 1)
  const float* blacks = nullptr;           // black_rows x black_cols, indexed by position modulo
  int black_rows = 1, black_cols = 1;
  float inverse_range = 1.0f;              // 1 / (white − first black)
  // Balance applied while interpolating (edges are found more reliably on a
  // balanced mosaic) and taken out again; all positive.
  float balance[3] = {1.0f, 1.0f, 1.0f};
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Camera RGB of `area` (inside the active area), 3 floats per pixel, rows
// top down. Neighbours outside the active area are mirrored back into it.
// Runs in tiles on the worker pool; the result does not depend on the
// number of workers.
void demosaic_bayer(const BayerMosaic& mosaic, const PixelRect& area, float* out);

// One pixel per 2x2 block of the active area, for the blocks of `blocks`
// (in block units, inside the (width / 2) x (height / 2) blocks): red, the
// mean of the two greens, blue, 3 floats per pixel, rows top down.
void superpixel_bayer(const BayerMosaic& mosaic, const PixelRect& blocks, float* out);

}  // namespace korvi::raw
