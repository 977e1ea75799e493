#pragma once

// The parameters of one colour-mode conversion. Each field is read only by
// the conversions its comment names; callers keep the values in range (the
// raster facade clamps its own options into this record).

#include <cstdint>
#include <vector>

#include "raster-colour/separation_setup.h"

namespace photodoc::mode_ops {

enum class IndexedPalette : std::uint8_t { Exact = 0, Uniform = 1, Web = 2, Adaptive = 3, Custom = 4 };
enum class IndexedDither : std::uint8_t { None = 0, Pattern = 1, Diffusion = 2 };
enum class BitmapMethod : std::uint8_t {
  Threshold50 = 0,
  PatternDither = 1,
  DiffusionDither = 2,
  HalftoneScreen = 3,
  CustomPattern = 4,
};
enum class HalftoneShape : std::uint8_t { Round = 0, Ellipse = 1, Line = 2, Square = 3, Cross = 4 };

struct ConvertOptions {
  // RGB -> Indexed.
  std::int32_t indexed_bits = 8;  // 3..8; Web always uses 8
  IndexedPalette indexed_palette = IndexedPalette::Adaptive;
  IndexedDither indexed_dither = IndexedDither::Diffusion;
  std::vector<std::uint8_t> custom_palette;  // 768 or 772 bytes, R then G then B tables
  // Grayscale -> Bitmap.
  BitmapMethod bitmap_method = BitmapMethod::Threshold50;
  double bitmap_input_dpi = 0;   // <= 0: the document's resolution
  double bitmap_output_dpi = 0;  // <= 0: the input resolution
  double screen_frequency = 53.0;  // lines per inch, above 0
  double screen_angle = 45.0;      // degrees
  HalftoneShape screen_shape = HalftoneShape::Round;
  std::vector<std::uint8_t> custom_pattern;  // grey tile, rows back to back
  std::int32_t pattern_width = 0;
  std::int32_t pattern_height = 0;
  // Bitmap -> Grayscale: each side divided by this (1..16).
  std::int32_t size_ratio = 1;
  // RGB, Grayscale and Lab -> CMYK.
  SeparationSetup separation;
};

}  // namespace photodoc::mode_ops
