#pragma once

// What the samples of a decoded image mean: the colour model the decoder
// reports, the space's ICC form, and for indexed images the palette.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace photodoc {

// Numbered as the system decoder reports colour models.
enum class ColorModel : std::uint8_t { Monochrome = 0, RGB = 1, CMYK = 2, Lab = 3, DeviceN = 4, Indexed = 5 };

struct ImageColorSpace {
  ColorModel model = ColorModel::RGB;
  // The space's ICC form; empty when it has none.
  std::vector<std::uint8_t> icc;
  // Indexed spaces: `table_count` entries of `base_components()` bytes each.
  ColorModel base_model = ColorModel::RGB;
  int table_count = 0;
  std::vector<std::uint8_t> table;
  // Float samples whose values may leave 0..1 (scene-linear data): such a
  // space cannot hold 16-bit integer samples.
  bool extended_range = false;

  // Components of one palette entry: 1 gray, 3 RGB, 4 CMYK.
  int base_components() const;
};

using ImageColorSpaceRef = std::shared_ptr<const ImageColorSpace>;

// The spaces untagged images decode in: sRGB, and gray with a 2.2 gamma.
// Their ICC forms are generated once per process.
const ImageColorSpaceRef& srgb_color_space();
const ImageColorSpaceRef& gray_gamma22_color_space();

// Scene-linear RGB with the sRGB primaries, for float formats like OpenEXR.
const ImageColorSpaceRef& extended_linear_srgb_color_space();

// A space from an embedded profile; the model comes from the profile's
// header. Null when the bytes are not an ICC profile of gray, RGB or CMYK.
ImageColorSpaceRef color_space_from_icc(std::span<const std::uint8_t> icc);

// An RGB space from chromaticities (red, green, blue, white as x, y pairs)
// and a transfer: the sRGB curve when `gamma` is 0, else a pure power curve.
// Null when lcms2 cannot build it.
ImageColorSpaceRef rgb_color_space_from_primaries(const double xy[8], double gamma);

// An indexed space over an RGB palette of `count` entries (3 bytes each).
ImageColorSpaceRef indexed_color_space(std::span<const std::uint8_t> rgb_table, int count);

}  // namespace photodoc
