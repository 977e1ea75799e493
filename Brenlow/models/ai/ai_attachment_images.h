#pragma once

// The pictures a request carries: each re-encoded once, when attached, as a
// JPEG of quality 0.85 at most 1024 pixels on its longer side (a PDF as its
// first page), flattened on white.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "SkiaBridge/scaled_jpeg.h"

namespace brenlow::ai {

using WexoAIAttachmentPicture = skiabridge::ScaledJPEG;

const skiabridge::ScaledJPEGSpec& attachment_picture_spec();

std::optional<std::pair<std::int32_t, std::int32_t>> attachment_scaled_size(double width, double height);
// None with a sentence for data that is no picture, is damaged or too large.
std::optional<WexoAIAttachmentPicture> make_attachment_picture(std::span<const std::uint8_t> bytes,
                                                               std::string_view name, std::string* error = nullptr);
std::optional<WexoAIAttachmentPicture> make_attachment_picture_from_file(const std::string& path,
                                                                         std::string* error = nullptr);
// Straight 8-bit RGBA rows, packed (pasted pixels).
std::optional<WexoAIAttachmentPicture> make_attachment_picture_from_rgba(const std::uint8_t* rgba, std::int32_t width,
                                                                         std::int32_t height,
                                                                         std::string* error = nullptr);

}  // namespace brenlow::ai
