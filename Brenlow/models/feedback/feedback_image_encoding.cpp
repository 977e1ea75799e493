/*
 * Scales RGBA pictures and encodes them to fit the attachment limit. encodeImageForUpload tries
 * the PNG codec on the full picture, then JPEG at falling scales, using renderBitmap for each
 * reduced size. The first result that fits is returned, with a note for the user when it is a
 * JPEG.
 */
#include "Brenlow/models/feedback/feedback_image_encoding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numbers.h"

namespace brenlow {

FeedbackPictureRef renderBitmap(const FeedbackPicture& picture, double scale) {
  // A side of 3 pixels at scale 0.5 gives 1.5 and becomes 2; a side that would round to 0 becomes
  // 1.
  const int w = std::max(1, static_cast<int>(std::llround(picture.width * scale)));
  const int h = std::max(1, static_cast<int>(std::llround(picture.height * scale)));
  auto out = std::make_shared<FeedbackPicture>();
  out->width = w;
  out->height = h;
  // The zero fill is the result for an empty source or a pixel buffer shorter than its stated
  // size: a fully transparent picture.
  out->rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() < static_cast<std::size_t>(picture.width) * picture.height * 4)
    return out;
  if (w == picture.width && h == picture.height) {
    out->rgba = picture.rgba;
    return out;
  }
  // Area average over the source pixels each target pixel covers, weighted
  // by alpha so transparent pixels do not darken their neighbours.
  const double sx = static_cast<double>(picture.width) / w;
  const double sy = static_cast<double>(picture.height) / h;
  for (int y = 0; y < h; ++y) {
    const int y0 = std::min(picture.height - 1, static_cast<int>(y * sy));
    // Going from 5 rows to 2, sy is 2.5: target row 0 reads source rows 0 to 2 and row 1 reads 2
    // to 4, so row 2 counts fully in both. The lower bound y0 + 1 guarantees at least one source
    // row.
    const int y1 = std::clamp(static_cast<int>(std::ceil((y + 1) * sy)), y0 + 1, picture.height);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(picture.width - 1, static_cast<int>(x * sx));
      const int x1 = std::clamp(static_cast<int>(std::ceil((x + 1) * sx)), x0 + 1, picture.width);
      double r = 0, g = 0, b = 0, a = 0;
      for (int yy = y0; yy < y1; ++yy) {
        const std::uint8_t* p = picture.rgba.data() + (static_cast<std::size_t>(yy) * picture.width + x0) * 4;
        for (int xx = x0; xx < x1; ++xx, p += 4) {
          const double alpha = p[3];
          r += p[0] * alpha;
          g += p[1] * alpha;
          b += p[2] * alpha;
          a += alpha;
        }
      }
      const double n = static_cast<double>(y1 - y0) * (x1 - x0);
      std::uint8_t* q = out->rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      // With no alpha at all the colour stays 0, which also avoids dividing by zero.
      if (a > 0) {
        q[0] = static_cast<std::uint8_t>(std::lround(r / a));
        q[1] = static_cast<std::uint8_t>(std::lround(g / a));
        q[2] = static_cast<std::uint8_t>(std::lround(b / a));
      }
      // Colour is divided by the alpha sum but alpha by the pixel count: an opaque red pixel
      // averaged with a transparent one stays 255 red with alpha 128.
      q[3] = static_cast<std::uint8_t>(std::lround(a / n));
    }
  }
  return out;
}

std::optional<WexoEncodedUpload> encodeImageForUpload(const FeedbackPicture& picture, const WexoFeedbackCodecs& codecs) {
  const std::uint64_t limit = utilities::kFeedbackMaxAttachmentBytes;
  // Full size is the picture itself (no copy of what may be a large bitmap);
  // an empty one becomes a single transparent pixel.
  FeedbackPictureRef blank = picture.width <= 0 || picture.height <= 0 ? renderBitmap(picture, 1.0) : nullptr;
  const FeedbackPicture& full = blank ? *blank : picture;
  if (codecs.encode_png) {
    std::optional<std::string> png = codecs.encode_png(full);
    if (png && png->size() <= limit) return WexoEncodedUpload{std::move(*png), "image/png", std::nullopt};
  }
  // Reached when PNG is unavailable, failed or too large; without a JPEG encoder nothing else can
  // be tried.
  if (!codecs.encode_jpeg) return std::nullopt;
  const std::string limit_text = platform::format_byte_count(limit);
  // Each step scales the full picture again rather than the previous result, so resampling losses
  // do not add up.
  for (double scale : {1.0, 0.75, 0.5, 0.35, 0.25, 0.15}) {
    FeedbackPictureRef scaled = scale == 1.0 ? nullptr : renderBitmap(full, scale);
    std::optional<std::string> jpeg = codecs.encode_jpeg(scaled ? *scaled : full, 0.8);
    // A failed encode is treated like an oversized one: the next smaller scale is tried.
    if (!jpeg || jpeg->size() > limit) continue;
    std::string note = scale == 1.0 ? "recompressed to JPEG to fit " + limit_text
                                    : "scaled to " + std::to_string(std::lround(scale * 100)) + "% JPEG to fit " +
                                          limit_text;
    return WexoEncodedUpload{std::move(*jpeg), "image/jpeg", std::move(note)};
  }
  return std::nullopt;
}

}  // namespace brenlow
