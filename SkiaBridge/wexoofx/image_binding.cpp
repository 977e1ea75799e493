/*
 * Binds pixels to a clip either by copying them into the clip's own vector or by pointing at the
 * caller's buffer. Both ways end in one routine that fills in the image's properties, so a plug-in
 * reads size, layout and alpha from there. Unbinding drops the clip's storage and clears the data
 * pointer. Separately, a finished float buffer is flipped and quantised into byte planes.
 */
#include "SkiaBridge/wexoofx/image_binding.h"

#include <cmath>
#include <cstring>
#include <string>

namespace wexoofx {

// Counts described images across all clips. fetch_add returns the old value, so the first
// identifier ends in 1.
std::atomic<std::uint64_t> image_counter{0};

namespace {

// Opaque leaves the switch and shares the final return with values outside the enum.
const char* premultiplication_name(ImageAlpha alpha) {
  switch (alpha) {
    case ImageAlpha::unpremultiplied: return "OfxImageAlphaUnPremultiplied";
    case ImageAlpha::premultiplied: return "OfxImageAlphaPremultiplied";
    case ImageAlpha::opaque: break;
  }
  return "OfxImageOpaque";
}

// The negated test also sends NaN to 0, which a plain v <= 0 would let through to the cast. Adding
// a half before truncation rounds to nearest: 0.5 becomes 128.
std::uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::fma(v, 255.0f, 0.5f));
}

}  // namespace

namespace {

// `data` is the pixel at the bounds' lower left corner.
void describe_image(Clip& clip, float* data, const int (&bounds)[4], int row_bytes, ImageAlpha alpha) {
  PropertySet& image = clip.image;
  const char* premultiplication = premultiplication_name(alpha);
  put_string(image, "OfxPropType", 0, "OfxTypeImage");
  put_string(image, "OfxImageEffectPropPixelDepth", 0, "OfxBitDepthFloat");
  put_string(image, "OfxImageEffectPropComponents", 0, "OfxImageComponentRGBA");
  put_string(image, "OfxImageEffectPropPreMultiplication", 0, premultiplication);
  put_double(image, "OfxImageEffectPropRenderScale", 0, 1.0);
  put_double(image, "OfxImageEffectPropRenderScale", 1, 1.0);
  put_double(image, "OfxImagePropPixelAspectRatio", 0, 1.0);
  put_pointer(image, "OfxImagePropData", 0, data);
  for (int i = 0; i < 4; ++i) put_int(image, "OfxImagePropBounds", i, bounds[i]);
  for (int i = 0; i < 4; ++i) put_int(image, "OfxImagePropRegionOfDefinition", i, bounds[i]);
  put_int(image, "OfxImagePropRowBytes", 0, row_bytes);
  put_string(image, "OfxImagePropField", 0, "OfxFieldNone");
  // A fresh identifier on each call tells plug-ins that cache by it that the pixels may have
  // changed.
  put_string(image, "OfxImagePropUniqueIdentifier", 0,
             "wexo-ofx-image-" + std::to_string(image_counter.fetch_add(1) + 1));
  put_string(clip.props, "OfxImageEffectPropPreMultiplication", 0, premultiplication);
}

}  // namespace

void bind_image(Clip& clip, const float* pixels, int width, int height, ImageAlpha alpha) {
  clip.width = width;
  clip.height = height;
  clip.has_image = true;
  // Negative sizes count as zero, and the product is formed in size_t so that large images don't
  // overflow int.
  const size_t count = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
  if (pixels && count) clip.pixels.assign(pixels, pixels + count * 4);
  else clip.pixels.assign(count * 4, 0.0f);
  // The data pointer is read after assign, which may have moved the storage. A row is four 4-byte
  // floats per pixel, so width 100 gives 1600 bytes.
  describe_image(clip, clip.pixels.data(), {0, 0, width, height}, width * 16, alpha);
}

void bind_external_image(Clip& clip, float* pixels, int width, int height, ImageAlpha alpha) {
  clip.width = width;
  clip.height = height;
  clip.has_image = pixels != nullptr;
  // Frees a copy left by an earlier bind_image; the caller's memory is neither copied nor owned.
  clip.pixels.clear();
  clip.pixels.shrink_to_fit();
  describe_image(clip, pixels, {0, 0, width, height}, width * 16, alpha);
}

// The second description overwrites the bounds and data of the first, while the clip's width and
// height stay those of the whole buffer. With width 100, x1 10 and y1 2, the corner lies (2 * 100
// + 10) * 4 = 840 floats in, and rows still step by 1600 bytes.
void bind_external_window(Clip& clip, float* pixels, int width, int height, int x1, int y1, int x2, int y2,
                          ImageAlpha alpha) {
  bind_external_image(clip, pixels, width, height, alpha);
  float* corner = pixels ? pixels + (static_cast<size_t>(y1) * static_cast<size_t>(width) + static_cast<size_t>(x1)) * 4
                         : nullptr;
  describe_image(clip, corner, {x1, y1, x2, y2}, width * 16, alpha);
}

void unbind_image(Clip& clip) {
  clip.has_image = false;
  clip.width = clip.height = 0;
  clip.pixels.clear();
  clip.pixels.shrink_to_fit();
  // Clears the pointer that would otherwise still lead to released pixels; the image's other
  // properties keep their last values.
  put_pointer(clip.image, "OfxImagePropData", 0, nullptr);
}

bool rgba_to_planes(const float* rgba, int width, int height, int channels, const PlaneTargets* targets,
                    const AlphaTarget* alpha) {
  // All checks come before the first write, so a refusal leaves the planes untouched.
  if (width < 1 || height < 1 || (channels != 1 && channels != 3) || !rgba || !targets || !targets->first) return false;
  if (channels == 3 && (!targets->second || !targets->third)) return false;
  for (int r = 0; r < height; ++r) {
    // Output row 0 is the top, which is the last row of the bottom-up source: with height 4, r = 0
    // reads row 3.
    const float* row = rgba + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      const float* px = row + static_cast<size_t>(x) * 4;
      if (channels == 1) {
        // Grey is the equal-weight mean, clamped after averaging: 0, 0.5 and 1 give 0.5, stored as
        // 128.
        targets->first[static_cast<ptrdiff_t>(r) * targets->first_stride + x] =
            to_byte((px[0] + px[1] + px[2]) * 0.33333334f);
      } else {
        targets->first[static_cast<ptrdiff_t>(r) * targets->first_stride + x] = to_byte(px[0]);
        targets->second[static_cast<ptrdiff_t>(r) * targets->second_stride + x] = to_byte(px[1]);
        targets->third[static_cast<ptrdiff_t>(r) * targets->third_stride + x] = to_byte(px[2]);
      }
      // Alpha is optional and is written as it is; the colours aren't divided by it.
      if (alpha && alpha->data) alpha->data[static_cast<ptrdiff_t>(r) * alpha->stride + x] = to_byte(px[3]);
    }
  }
  return true;
}

}  // namespace wexoofx
