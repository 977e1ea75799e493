/*
 * Takes one raw file from its path to upright linear RGB floats. The file is mapped, unpacked and
 * searched for TIFF facts, then unmapped, and later steps work from the decoder's memory. One of
 * four routes fills the pixel buffer: the decoder's processing with noise reduction, the Bayer
 * conversion at full or half size, direct scaling of mono and linear samples, or the decoder's
 * plain processing for the rest. Colour conversion, any halving still due and the turn follow in
 * that order, and width and height change together with the buffer. After a false result the
 * output may be partly filled.
 */
#include "raw/decode/raw_decode_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/mapped_file.h"
#include "platform/worker_pool.h"
#include "raw/decode/bayer_demosaic.h"
#include "raw/decode/camera_transform.h"
#include "raw/decode/raw_decoder.h"
#include "raw/decode/tiff_directories.h"

namespace korvi::raw {

namespace {

// Upper limit of a channel value, where 1.0 is sensor white. RawDecoder::develop clamps to the
// same 64 with a literal of its own, so the two have to change together.
constexpr float kCeiling = 64.0f;
// Decoded pictures above this many pixels are refused before their buffer
// is allocated.
// The wavelet threshold of the noise-reduced decode: strong enough to calm
// high-ISO chroma noise, mild enough to keep texture.
constexpr float kDenoiseThreshold = 100.0f;
// 2^29 is 536,870,912 pixels, which at three floats each comes to 6 GiB.
constexpr std::int64_t kMaxOutputPixels = std::int64_t(1) << 29;

inline float limited(float v) {
  if (!std::isfinite(v)) return 0.0f;
  return std::min(std::max(v, 0.0f), kCeiling);
}

// What the bridge reads of a TIFF-structured file itself: the first
// directory's orientation tag and a DNG default crop (relative to the
// active area).
struct TiffFacts {
  std::optional<std::uint32_t> orientation;
  std::optional<PixelRect> default_crop;
};

// A file without a readable TIFF header gives empty facts, which is no error: the caller then
// keeps the decoder's orientation and the whole active area. Tags 274, 50719 and 50720 are
// Orientation, DefaultCropOrigin and DefaultCropSize.
TiffFacts read_tiff_facts(const std::uint8_t* bytes, std::size_t size) {
  TiffFacts facts;
  TiffView view;
  if (!read_tiff_header(bytes, size, &view)) return facts;
  bool first = true;
  walk_tiff_directories(view, [&](std::uint64_t, const std::vector<TiffEntry>& entries) {
    // Both crop tags are collected before either is used, because entries can only be paired
    // within one directory and the origin may be absent, which leaves it at 0, 0.
    const TiffEntry* origin = nullptr;
    const TiffEntry* crop = nullptr;
    for (const TiffEntry& e : entries) {
      if (first && e.tag == 274 && e.count >= 1) facts.orientation = tiff_field_value(view, e);
      if (e.tag == 50719) origin = &e;
      if (e.tag == 50720) crop = &e;
    }
    // Cleared ahead of the returns below, so that a later directory cannot replace the orientation
    // even when the first one has no crop.
    first = false;
    if (!crop || facts.default_crop) return;
    double x = 0, y = 0, w = 0, h = 0;
    if (!tiff_number(view, *crop, 0, &w) || !tiff_number(view, *crop, 1, &h)) return;
    if (origin && (!tiff_number(view, *origin, 0, &x) || !tiff_number(view, *origin, 1, &y))) return;
    // The negated form also refuses NaN, for which every comparison is false. The 1e6 bound keeps
    // the int conversions and later sums such as x + width far from overflow.
    if (!(x >= 0 && y >= 0 && w >= 1 && h >= 1 && x + w < 1e6 && y + h < 1e6)) return;
    facts.default_crop = PixelRect{int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h))};
  });
  return facts;
}

bool fits(const PixelRect& r, int width, int height) {
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height;
}

bool allocate_picture(FloatBuffer* buffer, int width, int height) {
  // The product is taken in 64 bits, as two large int sides could overflow before the limit is
  // compared.
  if (width < 1 || height < 1 || std::int64_t(width) * height > kMaxOutputPixels) return false;
  return buffer->allocate_zeroed(std::size_t(width) * std::size_t(height) * 3);
}

// Copies the `crop` of a width-wide picture into its own buffer.
bool crop_picture(FloatBuffer* pixels, int* width, int* height, const PixelRect& crop) {
  if (crop.x == 0 && crop.y == 0 && crop.width == *width && crop.height == *height) return true;
  FloatBuffer out;
  // On failure the input picture stays as it was. On success the move assignment below swaps the
  // two blocks, so the old one is freed with `out`.
  if (!allocate_picture(&out, crop.width, crop.height)) return false;
  const float* in = pixels->data();
  for (int y = 0; y < crop.height; ++y)
    std::memcpy(out.data() + std::size_t(y) * std::size_t(crop.width) * 3,
                in + (std::size_t(crop.y + y) * std::size_t(*width) + std::size_t(crop.x)) * 3,
                std::size_t(crop.width) * 3 * sizeof(float));
  *pixels = std::move(out);
  *width = crop.width;
  *height = crop.height;
  return true;
}

// The decoder's own white balance and calibration, for pictures the
// bridge's transform cannot take.
void balance_and_calibrate(float* pixels, int width, int height, const float wb[3], const float matrix[9]) {
  platform::parallel_for(
      0, height,
      [&](int y0, int y1) {
        for (std::size_t i = std::size_t(y0) * std::size_t(width); i < std::size_t(y1) * std::size_t(width); ++i) {
          float* p = pixels + i * 3;
          // All three balanced values are held in locals before the first write, because the
          // picture is converted in place and each output channel mixes all three.
          const float r = p[0] * wb[0], g = p[1] * wb[1], b = p[2] * wb[2];
          p[0] = limited(matrix[0] * r + matrix[1] * g + matrix[2] * b);
          p[1] = limited(matrix[3] * r + matrix[4] * g + matrix[5] * b);
          p[2] = limited(matrix[6] * r + matrix[7] * g + matrix[8] * b);
        }
      },
      32);
}

// Replaces the picture by a new ow x oh one whose rows `fill_row(in, y,
// out_row)` writes, in bands on the worker pool. False when memory runs out.
template <typename FillRow>
bool replace_picture(FloatBuffer* pixels, int* width, int* height, int ow, int oh, const FillRow& fill_row) {
  FloatBuffer out;
  if (!allocate_picture(&out, ow, oh)) return false;
  const float* in = pixels->data();
  float* o = out.data();
  // Several bands run at once, so fill_row may write only the row it is given and must treat `in`
  // as read-only.
  platform::parallel_for(
      0, oh,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) fill_row(in, y, o + std::size_t(y) * std::size_t(ow) * 3);
      },
      16);
  *pixels = std::move(out);
  *width = ow;
  *height = oh;
  return true;
}

bool turn_upright(FloatBuffer* pixels, int* width, int* height, int orientation) {
  if (orientation < 2 || orientation > 8) return true;
  const int w = *width, h = *height;
  // Codes 5 to 8 exchange the axes: a 6000 x 4000 picture with code 6 comes out as 4000 x 6000.
  const bool swap = orientation >= 5;
  const int ow = swap ? h : w, oh = swap ? w : h;
  return replace_picture(pixels, width, height, ow, oh, [&](const float* in, int y, float* row) {
    for (int x = 0; x < ow; ++x) {
      const SourcePixel s = korvi_raw_orient_source(orientation, x, y, w, h);
      const float* src = in + (std::size_t(s.y) * std::size_t(w) + std::size_t(s.x)) * 3;
      row[x * 3] = src[0];
      row[x * 3 + 1] = src[1];
      row[x * 3 + 2] = src[2];
    }
  });
}

// The sample and black-table pointers borrow the decoder's memory, so the mosaic has to be used up
// before the decoder is released.
BayerMosaic bayer_mosaic(const RawDecoder& decoder, float inverse_range) {
  BayerMosaic m;
  m.samples = decoder.active_samples();
  m.stride = decoder.row_stride();
  m.width = decoder.width();
  m.height = decoder.height();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) m.colour[r][c] = decoder.bayer_colour(r, c);
  m.blacks = decoder.black_table(&m.black_rows, &m.black_cols);
  m.inverse_range = inverse_range;
  return m;
}

bool has_three_colours(const BayerMosaic& m) {
  int count[3] = {0, 0, 0};
  for (const auto& row : m.colour)
    for (int c : row) {
      if (c < 0 || c > 2) return false;
      ++count[c];
    }
  // bayer_colour has already folded the second green into 1, so an RGGB tile counts 1, 2, 1. A
  // tile with another mix is refused.
  return count[0] == 1 && count[1] == 2 && count[2] == 1;
}

}  // namespace

bool korvi_raw_half_size(FloatBuffer* pixels, int* width, int* height) {
  const int w = *width, h = *height;
  if (w < 2 || h < 2) return true;
  // Integer division drops an odd last column or row: 5 x 3 becomes 2 x 1.
  const int ow = w / 2, oh = h / 2;
  return replace_picture(pixels, width, height, ow, oh, [&](const float* in, int y, float* dst) {
    const float* r0 = in + std::size_t(2 * y) * std::size_t(w) * 3;
    const float* r1 = r0 + std::size_t(w) * 3;
    for (int x = 0; x < ow; ++x)
      for (int c = 0; c < 3; ++c) {
        // The same channel in two neighbouring pixels of a row: x = 1 and c = 2 give 8 and 11.
        const std::size_t a = std::size_t(2 * x) * 3 + std::size_t(c), b = a + 3;
        dst[x * 3 + c] = (r0[a] + r0[b] + r1[a] + r1[b]) * 0.25f;
      }
  });
}

void korvi_raw_copy_text64(std::string_view text, char field[64]) {
  std::size_t n = std::min<std::size_t>(text.size(), 63);
  // When text is cut, text[n] is the first byte left out. If it continues a character, n moves
  // back to that character's lead byte. With a two-byte character at bytes 62 and 63, n goes from
  // 63 to 62 and the whole character is dropped.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Maps backwards, from output to source, so that each output pixel is filled exactly once. w and h
// are the source's sides. For a 4 x 3 source and code 6, output (0, 0) reads (0, 2), the bottom
// left corner.
SourcePixel korvi_raw_orient_source(int orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
  }
}

bool korvi_raw_decode_file(const std::string& path, bool quick, DecodedRaw* out, bool denoised) {
  platform::MappedFile file;
  if (!file.open(path) || file.size() == 0) return false;
  RawDecoder decoder;
  if (!decoder.open(file.data(), file.size()) || !decoder.unpack()) return false;
  const TiffFacts facts = read_tiff_facts(file.data(), file.size());
  // Unpacking has put the samples in the decoder's own memory and the facts are copied values, so
  // the mapping is no longer needed.
  file.close();

  const float white = decoder.white();
  const float first_black = decoder.first_black();
  // The floor of 1 avoids dividing by zero or flipping the sign when the black level reaches the
  // white level.
  const float inverse_range = 1.0f / std::max(white - first_black, 1.0f);
  float multipliers[3];
  decoder.multipliers(multipliers);
  // NaN in the first slot is how the decoder says that no white balance was recorded; neutral
  // multipliers then stand in.
  if (std::isnan(multipliers[0])) multipliers[0] = multipliers[1] = multipliers[2] = 1.0f;
  const int active_w = decoder.width(), active_h = decoder.height();
  const PixelRect whole{0, 0, active_w, active_h};
  PixelRect crop = whole;
  // A crop that reaches outside the active area is ignored as a whole, not trimmed.
  if (facts.default_crop && fits(*facts.default_crop, active_w, active_h)) crop = *facts.default_crop;

  KorviCameraTransform transform{};
  const RawLayout layout = decoder.layout();
  const bool three_colour = layout == RawLayout::Bayer || (layout == RawLayout::Linear);
  float decoder_matrix[9];
  decoder.camera_to_srgb(decoder_matrix);
  // False for mono and processed layouts, and when no transform can be derived. Three-colour
  // pictures then go through balance_and_calibrate with the decoder's matrix.
  const bool own_transform =
      three_colour && derive_camera_transform(multipliers, decoder.colour_matrices(), &transform, decoder_matrix);
  // The metadata, read before the decoder develops (which resets its turn).
  const RawShotData shot = decoder.shot_data();
  int orientation = shot.orientation;
  // The decoder's orientation can only be 1 to 8, so other codes have to come from the tag itself.
  // A tag of 0 becomes 1, while 9 stays 9 and turn_upright leaves the pixels alone.
  if (facts.orientation && (*facts.orientation < 1 || *facts.orientation > 8))
    orientation = *facts.orientation == 0 ? 1 : int(*facts.orientation);
  out->orientation = orientation;
  out->iso = shot.iso;
  out->exposure_time = shot.exposure_time;
  out->f_number = shot.f_number;
  out->focal_length = shot.focal_length;
  korvi_raw_copy_text64(shot.make, out->make);
  korvi_raw_copy_text64(shot.model, out->model);
  float recorded[3];
  decoder.multipliers(recorded);
  // One bad channel resets all three to 1, including the NaN that marks a missing white balance.
  const bool usable = std::isfinite(recorded[0]) && std::isfinite(recorded[1]) && std::isfinite(recorded[2]) &&
                      recorded[0] > 0.0f && recorded[1] > 0.0f && recorded[2] > 0.0f;
  for (int c = 0; c < 3; ++c) out->wb[c] = usable ? recorded[c] : 1.0f;


  FloatBuffer& pixels = out->pixels;
  int width = 0, height = 0;
  bool camera_rgb = false;  // pixels still need white balance and colour
  bool halved = false;

  if (denoised) {
    // The decoder's processing balances and converts to sRGB itself.
    if (!decoder.develop(&pixels, &width, &height, kDenoiseThreshold, quick)) return false;
    halved = quick;
    // The crop is in active-area coordinates, so it holds only for a picture of that size or
    // exactly half of it. For a 6000 x 4000 sensor at half size, a crop at 12, 8 of 5976 x 3984
    // becomes 6, 4 of 2988 x 1992. With another size the whole picture is kept.
    const bool same = width == active_w && height == active_h;
    const bool half = quick && width == active_w / 2 && height == active_h / 2;
    if (half) crop = PixelRect{crop.x / 2, crop.y / 2, crop.width / 2, crop.height / 2};
    if ((!same && !half) || !fits(crop, width, height)) crop = PixelRect{0, 0, width, height};
    if (!crop_picture(&pixels, &width, &height, crop)) return false;
  } else if (layout == RawLayout::Bayer) {
    BayerMosaic mosaic = bayer_mosaic(decoder, inverse_range);
    if (!has_three_colours(mosaic)) return false;
    if (quick) {
      // Each 2x2 colour tile becomes one pixel, so this rectangle counts tiles, not samples. The
      // halved crop replaces it only if it still fits.
      PixelRect blocks{0, 0, active_w / 2, active_h / 2};
      if (crop.x != 0 || crop.y != 0 || crop.width != active_w || crop.height != active_h) {
        const PixelRect half{int(float(crop.x) * 0.5f), int(float(crop.y) * 0.5f), int(float(crop.width) * 0.5f),
                             int(float(crop.height) * 0.5f)};
        if (fits(half, blocks.width, blocks.height)) blocks = half;
      }
      if (blocks.width < 1 || blocks.height < 1 || !allocate_picture(&pixels, blocks.width, blocks.height))
        return false;
      superpixel_bayer(mosaic, blocks, pixels.data());
      width = blocks.width;
      height = blocks.height;
      halved = true;
    } else {
      // A multiplier that is tiny, negative or not finite is replaced by 1 for that channel alone.
      for (int c = 0; c < 3; ++c) mosaic.balance[c] = multipliers[c] > 1e-6f && std::isfinite(multipliers[c]) ? multipliers[c] : 1.0f;
      if (!allocate_picture(&pixels, crop.width, crop.height)) return false;
      demosaic_bayer(mosaic, crop, pixels.data());
      width = crop.width;
      height = crop.height;
    }
    camera_rgb = true;
  } else if (layout == RawLayout::Mono || layout == RawLayout::Linear) {
    if (!allocate_picture(&pixels, crop.width, crop.height)) return false;
    const std::uint16_t* samples = decoder.active_samples();
    const std::size_t stride = decoder.row_stride();
    const int spp = decoder.samples_per_pixel();
    float* o = pixels.data();
    const bool mono = layout == RawLayout::Mono;
    float channel_black[3];
    for (int c = 0; c < 3; ++c) channel_black[c] = decoder.channel_black(c);
    platform::parallel_for(0, crop.height, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const int sy = crop.y + y;
        const std::uint16_t* row = samples + std::size_t(sy) * stride;
        float* dst = o + std::size_t(y) * std::size_t(crop.width) * 3;
        for (int x = 0; x < crop.width; ++x) {
          const int sx = crop.x + x;
          if (mono) {
            // With black 512 and white 16896 the range is 16384, so a sample of 4608 becomes 4096
            // / 16384 = 0.25.
            const float v = limited((float(row[sx]) - decoder.black_at(sy, sx)) * inverse_range);
            dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = v;
          } else {
            // Stepping by spp while reading three channels skips the fourth sample of four-sample
            // pixels.
            for (int c = 0; c < 3; ++c)
              dst[x * 3 + c] = (float(row[std::size_t(sx) * std::size_t(spp) + std::size_t(c)]) - channel_black[c]) *
                               inverse_range;
          }
        }
      }
    }, 16);
    width = crop.width;
    height = crop.height;
    // A mono value is already a finished grey, so it skips white balance and the colour matrix.
    camera_rgb = !mono;
  } else {
    if (!decoder.develop(&pixels, &width, &height)) return false;
    // A rotated sensor comes out in another shape; the default crop is then
    // not in its coordinates.
    if (width != active_w || height != active_h) crop = PixelRect{0, 0, width, height};
    if (!crop_picture(&pixels, &width, &height, crop)) return false;
  }
  // Frees the decoder's buffers before the remaining steps allocate theirs. Sample pointers are
  // dead from here on; the matrix, multipliers and transform are local copies.
  decoder.release();

  if (camera_rgb) {
    if (own_transform) {
      convert_camera_picture(pixels.data(), pixels.data(), width, height, transform, 1.0f);
    } else {
      balance_and_calibrate(pixels.data(), width, height, multipliers, decoder_matrix);
    }
  }
  // Reached with work to do only by quick decodes of mono, linear and processed layouts; the other
  // quick routes have halved already.
  if (quick && !halved && !korvi_raw_half_size(&pixels, &width, &height)) return false;

  // The turn comes last because the crop and the black and colour patterns are all laid out in
  // sensor coordinates.
  if (!turn_upright(&pixels, &width, &height, orientation)) return false;
  pixels.shrink(std::size_t(width) * std::size_t(height) * 3);
  out->width = width;
  out->height = height;
  return width > 0 && height > 0;
}

}  // namespace korvi::raw
