#pragma once

// Drawing a decoded image into rows of a bitmap, as the platform's bitmap
// contexts do: 8-bit straight RGBA in device RGB (sRGB) or in the image's
// own space, 8-bit ink amounts, or 16-bit samples. A drawer is made once per
// image; its rows may be drawn from several threads at once.

#include <cstdint>
#include <memory>

#include "raster-colour/lcms_objects.h"
#include "raster-decode/decoded_image.h"

namespace photodoc {

class RgbaRowDrawer {
 public:
  // `own_space`: draw in the image's space; otherwise in device RGB, which
  // converts images that carry an embedded profile. Only the shape counts.
  RgbaRowDrawer(const DecodedImage& shape, bool own_space);
  ~RgbaRowDrawer();
  RgbaRowDrawer(const RgbaRowDrawer&) = delete;
  RgbaRowDrawer& operator=(const RgbaRowDrawer&) = delete;

  // Row y of `rows` (an image or band of the shape) as straight R, G, B, A
  // bytes; colour is 0 where alpha is 0.
  void draw_row(const DecodedImage& rows, int y, std::uint8_t* rgba) const;
  // True when draw_row only widens 8-bit gray or RGB samples to RGBA with
  // alpha 255 (no alpha, no palette, no conversion): a converter may then
  // take the samples straight from the rows.
  bool copies_samples() const;

 private:
  DecodedImage shape_;
  color::lcms::Transform transform_;  // into sRGB, when one is needed
};

// Row y of a CMYK image as four 8-bit ink amounts per pixel (0 no ink).
void draw_ink_row(const DecodedImage& image, int y, std::uint8_t* cmyk);

// Row y of a gray or RGB image as 16-bit samples: one per pixel for gray
// (alpha dropped), or straight R, G, B, A (65535 without alpha) for colour.
// `to_srgb` re-encodes scene-linear float samples with the sRGB curve.
void draw_deep_row(const DecodedImage& image, int y, bool gray, bool to_srgb, std::uint16_t* out);

// True when the image's space is one that only the image carries (an
// embedded profile), not one of the spaces untagged images decode in.
bool has_embedded_space(const DecodedImage& image);

}  // namespace photodoc
