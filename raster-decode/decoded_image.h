#pragma once

// One image as the system decoder hands it over: interleaved samples (colour
// components, then alpha), rows `bytes_per_row` apart.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "raster-decode/color_space.h"

namespace photodoc {

enum class AlphaInfo : std::uint8_t { None, Straight, Premultiplied };

struct DecodedImage {
  int width = 0;
  int height = 0;
  // 8 or 16 for integer samples (16-bit ones in machine order), 32 for float;
  // indexed images also 1, 2 or 4, packed with the most significant bits first.
  int bits_per_component = 8;
  bool float_components = false;
  // 1 gray or index, 3 RGB, 4 CMYK (ink amounts: 0 is no ink).
  int color_components = 3;
  AlphaInfo alpha = AlphaInfo::None;
  // Null counts as RGB without a profile.
  ImageColorSpaceRef color_space;
  std::size_t bytes_per_row = 0;
  std::unique_ptr<std::uint8_t[]> pixels;
  // Rows held elsewhere: a band of a larger image handed over while it decodes.
  std::uint8_t* view = nullptr;

  bool has_alpha() const { return alpha != AlphaInfo::None; }
  int components() const { return color_components + (has_alpha() ? 1 : 0); }
  int bits_per_pixel() const { return bits_per_component * components(); }
  ColorModel model() const { return color_space ? color_space->model : ColorModel::RGB; }
  std::uint8_t* data() const { return view ? view : pixels.get(); }
  bool has_pixels() const { return data() != nullptr; }
  std::uint8_t* row(int r) { return data() + static_cast<std::size_t>(r) * bytes_per_row; }
  const std::uint8_t* row(int r) const { return data() + static_cast<std::size_t>(r) * bytes_per_row; }

  // The same shape and space without samples, for describing an image
  // before its rows arrive.
  DecodedImage shape() const;
  // A view of `count` rows from `first` on.
  DecodedImage band(int first, int count) const;

  // Sets the shape and allocates rows packed without padding; false when
  // memory runs out. The samples are left uninitialised.
  bool allocate(int w, int h, int color_count, AlphaInfo alpha_info, int bits, bool is_float = false);
};

}  // namespace photodoc
