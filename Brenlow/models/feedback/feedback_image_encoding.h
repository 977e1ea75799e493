#pragma once

// Pictures on their way into a feedback message: decoded by the
// application's codecs, scaled, and encoded to fit the per-attachment limit
// (PNG first, then JPEG at falling scales).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "packages/utilities/app-support/WexoFeedbackAttachment.h"

namespace brenlow {

using utilities::FeedbackPicture;
using FeedbackPictureRef = std::shared_ptr<const FeedbackPicture>;

// The codecs the composer uses; the application fills them with its own
// decoders and encoders, tests with what they need. Any thread.
struct WexoFeedbackCodecs {
  // A picture from encoded bytes (any format the application reads, the
  // first page of a PDF); null when the bytes are no picture. `name` hints
  // at the format.
  std::function<FeedbackPictureRef(std::string_view bytes, std::string_view name)> decode;
  std::function<std::optional<std::string>(const FeedbackPicture&)> encode_png;
  // `quality` 0…1; alpha is matted on white.
  std::function<std::optional<std::string>(const FeedbackPicture&, double quality)> encode_jpeg;
};

struct WexoEncodedUpload {
  std::string data;
  std::string mime;  // "image/png" or "image/jpeg"
  std::optional<std::string> note;
};

// The picture resampled by `scale` (area average), each side rounded half
// away from zero and at least 1 pixel.
FeedbackPictureRef renderBitmap(const FeedbackPicture& picture, double scale);

// PNG when it fits 5,242,880 bytes, else the first JPEG (quality 0.8) at
// 100, 75, 50, 35, 25 or 15 % that fits; none when nothing fits.
std::optional<WexoEncodedUpload> encodeImageForUpload(const FeedbackPicture& picture, const WexoFeedbackCodecs& codecs);

}  // namespace brenlow
