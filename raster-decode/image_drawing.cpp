/*
 * Converts rows of decoded samples, whatever their depth, into 8-bit RGBA, 8-bit ink or 16-bit
 * output. Most samples are widened to 16 bits, divided by alpha where premultiplied, and narrowed
 * again at the end; 8-bit RGB takes a direct copy instead. A drawer settles its shape and optional
 * colour transform in the constructor, and drawing rows changes neither, which is what lets
 * threads share it.
 */
#include "raster-decode/image_drawing.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/lcms_objects.h"
#include "raster-colour/premultiplied.h"

namespace photodoc {

namespace {

// Rounds to the nearest step, so 128 gives 0 and 129 gives 1. An 8-bit value widened by 257 comes
// back exactly.
std::uint8_t to8(std::uint16_t v) { return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u); }

// Clamps to 0..1 and rounds: 0.5 becomes 32768. The negated test matters, because NaN fails every
// comparison and would otherwise reach the cast.
std::uint16_t float_to16(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 65535;
  return static_cast<std::uint16_t>(v * 65535.0f + 0.5f);
}

// Sample k of pixel x of a row, widened to 16 bits (floats scaled from 0..1,
// re-encoded when asked).
std::uint16_t sample16(const DecodedImage& img, const std::uint8_t* row, int x, int k, bool to_srgb) {
  const std::size_t i = static_cast<std::size_t>(x) * static_cast<std::size_t>(img.components()) + std::size_t(k);
  if (img.float_components) {
    float v;
    std::memcpy(&v, row + i * 4, 4);
    // Alpha sits after the colour samples and is linear coverage, so the curve must not touch it.
    const bool colour = k < img.color_components;
    if (to_srgb && colour) v = static_cast<float>(color::srgb_encode(v));  // NaN stays NaN, drawn as 0
    return float_to16(v);
  }
  if (img.bits_per_component == 16) {
    std::uint16_t v;
    std::memcpy(&v, row + i * 2, 2);
    return v;
  }
  // Multiplying by 257 repeats the byte in both halves, so 255 becomes exactly 65535.
  return static_cast<std::uint16_t>(row[i] * 257u);
}

// The palette index of pixel x of a packed indexed row.
unsigned index_at(const std::uint8_t* row, int x, int depth) {
  if (depth == 8) return row[x];
  const int per_byte = 8 / depth;
  const int m = x % per_byte;
  // The leftmost pixel is in the high bits. At depth 2, pixel 5 is in byte 1 with m = 1, so the
  // byte is shifted right by 4 and masked with 3.
  return (row[x / per_byte] >> (8 - (m + 1) * depth)) & ((1u << depth) - 1);
}

void draw_indexed_row(const DecodedImage& img, const std::uint8_t* row, std::uint8_t* rgba) {
  const ImageColorSpace* space = img.color_space.get();
  const int comps = space ? space->base_components() : 3;
  const int count = space ? space->table_count : 0;
  for (int x = 0; x < img.width; ++x) {
    const unsigned k = index_at(row, x, img.bits_per_component);
    std::uint8_t* d = rgba + std::size_t(x) * 4;
    // An index past the table is drawn as a gray of its own value instead of reading beyond the
    // table. Without a colour space the count is 0, so every pixel goes this way.
    if (static_cast<int>(k) >= count) {
      d[0] = d[1] = d[2] = static_cast<std::uint8_t>(k);
    } else {
      const std::uint8_t* e = space->table.data() + std::size_t(k) * comps;
      if (comps == 1) {
        d[0] = d[1] = d[2] = e[0];
      } else if (comps == 4) {
        // CMYK entries are ink amounts, so both ink and key are complemented: cyan 51 with key 55
        // gives 204 * 200 / 255 = 160 for red.
        const unsigned key = 255u - e[3];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((255u - e[c]) * key / 255u);
      } else {
        d[0] = e[0], d[1] = e[1], d[2] = e[2];
      }
    }
    d[3] = 255;
  }
}

}  // namespace

bool has_embedded_space(const DecodedImage& image) {
  const ImageColorSpaceRef& s = image.color_space;
  // The built-in sRGB space has a profile too, as the constructor below uses it, so a non-empty
  // profile alone does not prove that the image brought its own. CMYK and indexed images answer
  // false and so never get a transform.
  return s && !s->icc.empty() && s != srgb_color_space() && s != gray_gamma22_color_space() &&
         s != extended_linear_srgb_color_space() && (s->model == ColorModel::RGB || s->model == ColorModel::Monochrome);
}

RgbaRowDrawer::RgbaRowDrawer(const DecodedImage& shape, bool own_space) : shape_(shape.shape()) {
  if (own_space || !has_embedded_space(shape)) return;
  const ImageColorSpace& s = *shape.color_space;
  const color::lcms::Profile from = color::lcms::open_profile(s.icc);
  const color::lcms::Profile to = color::lcms::open_profile(srgb_color_space()->icc);
  // If either profile fails to open, transform_ stays empty and the rows are drawn unconverted.
  if (from && to) {
    const bool gray = s.model == ColorModel::Monochrome;
    // Without the copy-alpha flag lcms would not carry alpha to the output. The no-cache flag
    // keeps the transform from writing to its own one-pixel cache, which threads sharing it would
    // race on.
    transform_.reset(cmsCreateTransform(from.get(), gray ? TYPE_GRAYA_8 : TYPE_RGBA_8, to.get(), TYPE_RGBA_8,
                                        INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE));
  }
}

RgbaRowDrawer::~RgbaRowDrawer() = default;

bool RgbaRowDrawer::copies_samples() const {
  const DecodedImage& img = shape_;
  // Single-component indexed images are excluded because their samples are palette positions, not
  // gray levels.
  return !transform_ && img.bits_per_component == 8 && !img.float_components && !img.has_alpha() &&
         (img.color_components == 3 || (img.color_components == 1 && img.model() != ColorModel::Indexed));
}

// Works in a fixed order: samples to RGBA bytes, premultiplied colour made straight, colour under
// zero alpha cleared, then the profile transform, which needs straight colour. Palette images
// finish early, as they have neither alpha nor a transform.
void RgbaRowDrawer::draw_row(const DecodedImage& rows, int y, std::uint8_t* rgba) const {
  const DecodedImage& img = shape_;
  const std::uint8_t* row = rows.row(y);
  const int w = img.width;
  if (img.model() == ColorModel::Indexed && img.color_components == 1 && !img.has_alpha()) {
    draw_indexed_row(img, row, rgba);
    return;
  }
  const int comps = img.components();
  const int colors = img.color_components;
  const bool alpha = img.has_alpha();
  const bool premultiplied = img.alpha == AlphaInfo::Premultiplied;
  if (img.bits_per_component == 8 && !img.float_components && colors == 3) {
    if (!alpha) {
      for (int x = 0; x < w; ++x) {
        rgba[4 * x] = row[3 * x], rgba[4 * x + 1] = row[3 * x + 1], rgba[4 * x + 2] = row[3 * x + 2];
        rgba[4 * x + 3] = 255;
      }
    } else {
      // Three colours plus alpha already have the output's layout; premultiplied colour is
      // corrected in the alpha pass below.
      std::memcpy(rgba, row, std::size_t(w) * 4);
    }
  } else {
    const bool to_srgb = img.color_space && img.color_space->extended_range;
    for (int x = 0; x < w; ++x) {
      std::uint16_t c[4] = {0, 0, 0, 0};
      for (int k = 0; k < comps && k < 5; ++k) {
        const std::uint16_t v = sample16(img, row, x, k, to_srgb);
        if (k < colors && k < 4) c[k] = v;
      }
      const std::uint16_t a = alpha ? sample16(img, row, x, colors, false) : 65535;
      std::uint8_t* d = rgba + std::size_t(x) * 4;
      if (colors == 4) {
        // Device CMYK to device RGB: the naive complement.
        const unsigned key = 65535u - c[3];
        for (int k = 0; k < 3; ++k)
          d[k] = to8(static_cast<std::uint16_t>((65535u - c[k]) * std::uint64_t(key) / 65535u));
      } else if (colors == 1) {
        // Deeper samples are divided by alpha here, before rounding to 8 bits loses precision.
        // 8-bit ones are left to the pass below, so no sample is divided twice.
        d[0] = d[1] = d[2] = to8(premultiplied && img.bits_per_component != 8 ? photodoc::unpremultiplied<std::uint16_t, 65535>(c[0], a) : c[0]);
      } else {
        for (int k = 0; k < 3; ++k) {
          d[k] = to8(premultiplied && img.bits_per_component != 8 ? photodoc::unpremultiplied<std::uint16_t, 65535>(c[k], a) : c[k]);
        }
      }
      d[3] = to8(a);
    }
  }
  if (alpha) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* d = rgba + std::size_t(x) * 4;
      const unsigned a = d[3];
      if (a == 0) {
        d[0] = d[1] = d[2] = 0;
      } else if (premultiplied && img.bits_per_component == 8 && a < 255) {
        for (int k = 0; k < 3; ++k) d[k] = photodoc::unpremultiplied<std::uint8_t, 255>(d[k], a);
      }
    }
  }
  if (transform_) {
    if (img.model() == ColorModel::Monochrome) {
      // Gray and alpha side by side, then into sRGB.
      std::vector<std::uint8_t> ga(std::size_t(w) * 2);
      // The transform was built for two bytes per pixel on gray input, so the RGBA row cannot be
      // passed in as it stands.
      for (int x = 0; x < w; ++x) ga[2 * x] = rgba[4 * x], ga[2 * x + 1] = rgba[4 * x + 3];
      cmsDoTransform(transform_.get(), ga.data(), rgba, static_cast<cmsUInt32Number>(w));
    } else {
      // Can run in place because input and output both take four bytes per pixel.
      cmsDoTransform(transform_.get(), rgba, rgba, static_cast<cmsUInt32Number>(w));
    }
  }
}

// Steps through the source by its full component count but writes just the first four, so an alpha
// sample is passed over. The row must have at least four components per pixel.
void draw_ink_row(const DecodedImage& image, int y, std::uint8_t* cmyk) {
  const std::uint8_t* row = image.row(y);
  const int comps = image.components();
  for (int x = 0; x < image.width; ++x) {
    for (int k = 0; k < 4; ++k) {
      cmyk[std::size_t(x) * 4 + k] = image.bits_per_component == 8 && !image.float_components
                                         ? row[std::size_t(x) * comps + k]
                                         : to8(sample16(image, row, x, k, false));
    }
  }
}

namespace {

// A colour sample of premultiplied float light made straight before it is
// encoded: the encoding is not linear, so dividing afterwards would brighten
// every translucent pixel.
std::uint16_t straight_float_sample16(const DecodedImage& img, const std::uint8_t* row, int x, int k, bool to_srgb) {
  const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(img.components());
  float v, a;
  std::memcpy(&v, row + (at + std::size_t(k)) * 4, 4);
  std::memcpy(&a, row + (at + std::size_t(img.color_components)) * 4, 4);
  // For example, 0.25 at alpha 0.5 becomes 0.5 and encodes to about 0.74; encoded first it would
  // be about 0.54, and dividing that by 0.5 would clip to white. Zero, negative or NaN alpha gives
  // 0.
  v = a > 0 ? v / a : 0.0f;
  if (to_srgb) v = static_cast<float>(color::srgb_encode(v));
  return float_to16(v);
}

}  // namespace

// Premultiplied float pixels take their own branch, since they must be divided as floats before
// encoding; all others are widened first and divided as 16-bit integers. A gray source drawn as
// colour repeats its one sample in R, G and B.
void draw_deep_row(const DecodedImage& image, int y, bool gray, bool to_srgb, std::uint16_t* out) {
  const std::uint8_t* row = image.row(y);
  const int colors = image.color_components;
  const bool alpha = image.has_alpha();
  const bool premultiplied = image.alpha == AlphaInfo::Premultiplied;
  const bool float_premultiplied = premultiplied && image.float_components && alpha;
  for (int x = 0; x < image.width; ++x) {
    const std::uint16_t a = alpha ? sample16(image, row, x, colors, false) : 65535;
    if (float_premultiplied) {
      for (int k = 0; k < (gray ? 1 : 3); ++k) {
        // Tests the alpha after rounding to 16 bits, so a float alpha too small to reach 1 of
        // 65535 also clears the colour instead of being divided by.
        const std::uint16_t v = a == 0 ? 0 : straight_float_sample16(image, row, x, colors == 1 ? 0 : k, to_srgb);
        if (gray) {
          out[x] = v;
        } else {
          out[std::size_t(x) * 4 + k] = v;
        }
      }
      if (!gray) out[std::size_t(x) * 4 + 3] = a;
      continue;
    }
    if (gray) {
      const std::uint16_t v = sample16(image, row, x, 0, to_srgb);
      // With alpha dropped from gray output, premultiplied samples must be divided here or
      // translucent pixels would come out too dark.
      out[x] = premultiplied ? photodoc::unpremultiplied<std::uint16_t, 65535>(v, a) : v;
      continue;
    }
    std::uint16_t* d = out + std::size_t(x) * 4;
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t v = sample16(image, row, x, colors == 1 ? 0 : k, to_srgb);
      d[k] = a == 0 ? 0 : premultiplied ? photodoc::unpremultiplied<std::uint16_t, 65535>(v, a) : v;
    }
    d[3] = a;
  }
}

}  // namespace photodoc
