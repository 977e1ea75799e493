#pragma once

// Threshold matrices of ordered dithering and halftone screening: the Bayer
// matrices, the halftone spot functions, rank matrices that grow a dot from
// its centre, and the default screens of the four process inks. Built-once
// tables are read-only and shared by every thread.

#include <cstdint>
#include <span>

namespace photodoc::color {

struct HalftoneScreen {
  double frequency = 0;  // lines per inch
  double angle = 0;      // degrees
  std::int32_t shape = 0;
};

// Spot shapes: 0 Round, 1 Ellipse, 2 Line, 3 Square, 4 Cross, 5 diamond.
inline constexpr std::int32_t kSpotShapeCount = 6;

// Writes the Bayer matrix of the smallest power-of-two side >= size (side 1,
// the single 0, when size < 2) row-major into out. False, writing nothing,
// when out holds fewer than side * side bytes or the side exceeds 16 (its
// values would not fit a byte).
bool build_bayer_matrix(std::int32_t size, std::span<std::uint8_t> out);

// One of the four built-once Bayer matrices: side < 3 gives 2 x 2, < 5 the
// 4 x 4, < 9 the 8 x 8, anything larger the 16 x 16.
const std::uint8_t* dither_matrix(std::int32_t side);

// The spot value at (x, y) of a cell, both in -1..1 with the dot centre at
// (0, 0); 0 for an unknown shape.
double spot_function(std::int32_t shape, double x, double y);

// Fills an n x n rank matrix (rank 0 turns on first) for n = 2, 4, 8 or 16;
// rotated lays a 45° screen with dots at the centre and the corners. False,
// writing nothing, for another n or when out holds fewer than n * n bytes.
bool spot_threshold_matrix(std::uint32_t n, std::int32_t shape, bool rotated, std::span<std::uint8_t> out);

// The 8 x 8 rank matrix of the Round spot, rotated.
const std::uint8_t* default_screen_cell();

// Cyan, Magenta, Yellow, Black.
const HalftoneScreen* default_halftone_screens();

}  // namespace photodoc::color
