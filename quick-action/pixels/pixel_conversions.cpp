/*
 * Converts bitmaps between colour spaces, using Little CMS where the spaces differ. The public
 * functions choose an output space and leave the work to draw, which converts colour, then settles
 * alpha, band by band on several threads for large images. Luma and inversion are further passes
 * over what draw returns. draw may take over the source's pixels instead of copying them, so a
 * caller must not rely on the source image after a successful conversion.
 */
#include "quick-action/pixels/pixel_conversions.h"

#include <lcms2.h>

#include <cstring>

#include "quick-action/pixels/parallel_rows.h"

namespace quickaction {

namespace {

std::int64_t pixel_count(const Bitmap& b) { return std::int64_t(b.width) * b.height; }

// Alpha is declared as an extra channel, not as colour, so Little CMS leaves it out of the colour
// conversion and copies it only when the transform's flags ask for that.
cmsUInt32Number lcms_format(ColorModel model, int bits, bool alpha) {
  const int pt = model == ColorModel::gray ? PT_GRAY : model == ColorModel::cmyk ? PT_CMYK : PT_RGB;
  const int colours = model == ColorModel::gray ? 1 : model == ColorModel::cmyk ? 4 : 3;
  return COLORSPACE_SH(pt) | CHANNELS_SH(colours) | BYTES_SH(bits / 8) | EXTRA_SH(alpha ? 1 : 0);
}

bool same_space(const ColorSpace& a, const ColorSpace& b) {
  // Profiles are compared byte for byte. Spaces without profile bytes match only when they are the
  // same object, so two unknown spaces are not taken for equal.
  return &a == &b || (a.model() == b.model() && !a.icc().empty() && a.icc() == b.icc());
}

template <typename Sample>
Sample* samples(Bitmap& b, int y) {
  return reinterpret_cast<Sample*>(b.row(y));
}
template <typename Sample>
const Sample* samples(const Bitmap& b, int y) {
  return reinterpret_cast<const Sample*>(b.row(y));
}

// CMYK without a profile, by the plain ink formula, into sRGB.
template <typename Sample, std::uint32_t kTop>
void naive_cmyk_rows(const Bitmap& in, Bitmap& out, int first, int end) {
  const int ic = in.channels(), oc = out.channels();
  for (int y = first; y < end; ++y) {
    const Sample* s = samples<Sample>(in, y);
    Sample* d = samples<Sample>(out, y);
    for (int x = 0; x < in.width; ++x, s += ic, d += oc) {
      // k is the share of light that black ink lets through. In 8 bits, black 128 gives k = 127;
      // without cyan, red becomes (255 * 127 + 127) / 255 = 127, and with full cyan it becomes 0.
      const std::uint64_t k = kTop - s[3];
      for (int c = 0; c < 3; ++c) d[c] = static_cast<Sample>(((kTop - s[c]) * k + kTop / 2) / kTop);
      if (in.alpha) d[3] = s[4];
    }
  }
}

bool uncalibrated_to_srgb(const Bitmap& in, Bitmap* out) {
  if (!out->allocate(in.width, in.height, ColorSpace::srgb(), in.alpha, in.bits)) return false;
  parallel_rows(in.height, pixel_count(in), [&](int first, int end) {
    if (in.bits == 8) {
      naive_cmyk_rows<std::uint8_t, 255>(in, *out, first, end);
    } else {
      naive_cmyk_rows<std::uint16_t, 65535>(in, *out, first, end);
    }
  });
  return true;
}

// `out`'s colour from the source's alpha: over white, or zero where
// transparent when the output keeps alpha.
template <typename Sample, std::uint32_t kTop>
void settle_alpha_rows(const Bitmap& in, Bitmap& out, int first, int end) {
  const int ic = in.channels(), oc = out.channels(), colours = out.color_components();
  for (int y = first; y < end; ++y) {
    const Sample* s = samples<Sample>(in, y);
    Sample* d = samples<Sample>(out, y);
    for (int x = 0; x < in.width; ++x, s += ic, d += oc) {
      // Alpha comes from the input because the output may have no alpha channel left.
      const std::uint32_t a = s[ic - 1];
      if (out.alpha) {
        if (a == 0) std::fill(d, d + colours, Sample(0));
        continue;
      }
      for (int c = 0; c < colours; ++c) {
        // Blend over white, where kTop is white as in RGB and gray: 8-bit colour 100 at alpha 128
        // gives 100 * 128 + 255 * 127 = 45185, then (45185 + 127) / 255 = 177.
        const std::uint64_t v = std::uint64_t(d[c]) * a + std::uint64_t(kTop) * (kTop - a);
        d[c] = static_cast<Sample>((v + kTop / 2) / kTop);
      }
    }
  }
}

void settle_alpha(const Bitmap& in, Bitmap* out, int first, int end) {
  if (!in.alpha) return;
  if (in.bits == 8) {
    settle_alpha_rows<std::uint8_t, 255>(in, *out, first, end);
  } else {
    settle_alpha_rows<std::uint16_t, 65535>(in, *out, first, end);
  }
}

// Copies colour (and alpha, when `out` has it) between images of one model and depth.
void copy_rows(const Bitmap& in, Bitmap& out, int first, int end) {
  const std::size_t bytes = static_cast<std::size_t>(in.bits / 8);
  const int ic = in.channels(), oc = out.channels(), keep = out.channels();
  for (int y = first; y < end; ++y) {
    if (ic == oc) {
      std::memcpy(out.row(y), in.row(y), in.bytes_per_row());
      continue;
    }
    const std::uint8_t* s = in.row(y);
    std::uint8_t* d = out.row(y);
    for (int x = 0; x < in.width; ++x) {
      // Alpha is the last sample of a pixel, so copying just the output's channel count leaves it
      // behind.
      std::memcpy(d + x * oc * bytes, s + x * ic * bytes, keep * bytes);
    }
  }
}

// Draws `source` into `space` (any model) at its own depth: the heart of
// every conversion. `space` must be RGB or gray unless it is the image's own.
bool draw(Bitmap& source, const ColorSpaceRef& space, bool keep_alpha, Bitmap* out) {
  Bitmap calibrated;
  Bitmap* image = &source;
  // CMYK without a profile handle cannot enter a transform, so the ink formula first makes an sRGB
  // copy and everything below works on that copy.
  if (source.model() == ColorModel::cmyk && !source.space->handle()) {
    if (!uncalibrated_to_srgb(source, &calibrated)) return false;
    image = &calibrated;
  }
  const ColorSpaceRef in_space = image->space;
  const bool alpha = keep_alpha && image->alpha;
  cmsHTRANSFORM transform = nullptr;
  const bool identical = same_space(*in_space, *space);
  if (!identical) {
    // Different spaces need a profile handle on both sides; identical ones get by without, since
    // their samples are only moved or copied.
    if (!in_space->handle() || !space->handle()) return false;
    // No cache: the transform runs on several threads at once.
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (alpha ? cmsFLAGS_COPY_ALPHA : 0);
    transform = cmsCreateTransform(in_space->handle(), lcms_format(in_space->model(), image->bits, image->alpha),
                                   space->handle(), lcms_format(space->model(), image->bits, alpha),
                                   INTENT_PERCEPTUAL, flags);
    if (!transform) return false;
  }
  // The same layout converts in place: Little CMS may write where it reads.
  const bool in_place = image->model() == space->model() && alpha == image->alpha;
  Bitmap result;
  if (in_place) {
    // This empties the bitmap it takes from, usually the caller's own. Each failing return comes
    // before this point or on the other branch, so after a false result the source still has its
    // pixels.
    result = std::move(*image);
  } else if (!result.allocate(image->width, image->height, space, alpha, image->bits)) {
    if (transform) cmsDeleteTransform(transform);
    return false;
  }
  // In place, `in` and `result` are one buffer. settle_alpha can still read the source's alpha
  // from it, because the colour step carries alpha through unchanged.
  const Bitmap& in = in_place ? result : *image;
  parallel_rows(in.height, pixel_count(in), [&](int first, int end) {
    if (!identical) {
      for (int y = first; y < end; ++y) {
        cmsDoTransform(transform, in.row(y), result.row(y), static_cast<cmsUInt32Number>(in.width));
      }
    } else if (!in_place) {
      copy_rows(in, result, first, end);
    }
    // Runs after the colour step, so blending over white happens on values already in the output
    // space.
    settle_alpha(in, &result, first, end);
  });
  if (transform) cmsDeleteTransform(transform);
  // A bitmap converted in place still names the source's space at this point.
  result.space = space;
  *out = std::move(result);
  return true;
}

template <typename Sample, std::uint32_t kTop>
void invert_rows(Bitmap& b, int first, int end) {
  const int channels = b.channels(), colours = b.color_components();
  for (int y = first; y < end; ++y) {
    Sample* p = samples<Sample>(b, y);
    for (int x = 0; x < b.width; ++x, p += channels) {
      // Fully transparent pixels stay zero, as premultiplied colour would.
      if (b.alpha && p[channels - 1] == 0) continue;
      for (int c = 0; c < colours; ++c) p[c] = static_cast<Sample>(kTop - p[c]);
    }
  }
}

}  // namespace

bool redrawn_image(Bitmap& image, const ColorSpaceRef& space, bool keep_alpha, Bitmap* out) {
  // CMYK is refused as a target: settle_alpha blends towards the top value, which is white in RGB
  // and gray but full ink in CMYK.
  if (!space || (space->model() != ColorModel::rgb && space->model() != ColorModel::gray)) return false;
  return draw(image, space, keep_alpha, out);
}

bool flattened_image(Bitmap& image, Bitmap* out, bool* unchanged) {
  *unchanged = !image.alpha;
  // Without alpha, `out` is left untouched and the caller goes on with `image`.
  if (*unchanged) return true;
  const ColorModel model = image.model();
  const ColorSpaceRef space =
      model == ColorModel::rgb || model == ColorModel::gray ? image.space : ColorSpace::srgb();
  return draw(image, space, false, out);
}

bool gray_image(Bitmap& image, const ColorSpaceRef& gray_space, bool keep_alpha, Bitmap* out) {
  if (!gray_space || gray_space->model() != ColorModel::gray) return false;
  // A failed draw leaves the pixels in `image`, which is what allows the second attempt.
  if (draw(image, gray_space, keep_alpha, out)) return true;
  return luma_image(image, out);
}

// The result is 8-bit sRGB with three equal colour samples, not a one-channel image, so the model
// of gray_image's output depends on which path succeeded.
bool luma_image(Bitmap& image, Bitmap* out) {
  Bitmap rgba;
  if (!draw(image, ColorSpace::srgb(), true, &rgba)) return false;
  Bitmap eight;
  const Bitmap& in = as_8bit(rgba, &eight);
  if (!in.pixels || !out->allocate(in.width, in.height, ColorSpace::srgb(), in.alpha, 8)) return false;
  const int ic = in.channels(), oc = out->channels();
  for (int y = 0; y < in.height; ++y) {
    const std::uint8_t* s = in.row(y);
    std::uint8_t* d = out->row(y);
    for (int x = 0; x < in.width; ++x, s += ic, d += oc) {
      // The weights add up to 10000 and the 5000 rounds to nearest: pure red gives (2126 * 255 +
      // 5000) / 10000 = 54, and white stays 255.
      const auto v = static_cast<std::uint8_t>((2126 * s[0] + 7152 * s[1] + 722 * s[2] + 5000) / 10000);
      d[0] = d[1] = d[2] = v;
      if (out->alpha) d[3] = s[3];
    }
  }
  return true;
}

bool inverted_image(Bitmap& image, bool keep_alpha, Bitmap* out) {
  const ColorModel model = image.model();
  // Gray stays in its own space unless alpha has to be kept with it; that case, like CMYK, is
  // inverted in sRGB.
  const bool own = model == ColorModel::rgb || (model == ColorModel::gray && !(keep_alpha && image.alpha));
  if (!draw(image, own ? image.space : ColorSpace::srgb(), keep_alpha, out)) return false;
  // When alpha is dropped, draw has already blended the image over white, so areas that were
  // transparent come out black.
  parallel_rows(out->height, pixel_count(*out), [&](int first, int end) {
    if (out->bits == 8) {
      invert_rows<std::uint8_t, 255>(*out, first, end);
    } else {
      invert_rows<std::uint16_t, 65535>(*out, first, end);
    }
  });
  return true;
}

}  // namespace quickaction
