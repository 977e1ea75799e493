#pragma once

// The pictures a request carries: any image the system decoder reads, or the
// first page of a PDF, scaled once to at most 1024 pixels on its longer side
// (never enlarged), flattened on white and encoded as a JPEG of quality
// 0.85. Sizes are checked from the file's header before anything is decoded;
// the picture is scaled while it decodes, a band of rows at a time, so a
// large photo never sits in memory whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow::ai {

inline constexpr std::int32_t kAttachmentLongSide = 1024;
inline constexpr double kAttachmentJPEGQuality = 0.85;
// Files past this are refused before they are read.
inline constexpr std::uint64_t kMaxAttachmentFileBytes = std::uint64_t(1) << 30;

struct WexoAIAttachmentPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;   // the preview: packed 8-bit RGB rows
  std::vector<std::uint8_t> jpeg;  // the file that is sent
};

// The re-encoded size of a picture of width × height (pixels, or points
// for a page): scaled by min(1024 / longer side, 1), rounded half away from
// zero, at least 1. None when a side is not above 0.
std::optional<std::pair<std::int32_t, std::int32_t>> attachment_scaled_size(double width, double height);

// `name` hints at the format of data without a signature. None with a
// sentence for data that is no picture, is damaged or too large.
std::optional<WexoAIAttachmentPicture> make_attachment_picture(std::span<const std::uint8_t> bytes,
                                                               std::string_view name, std::string* error = nullptr);
std::optional<WexoAIAttachmentPicture> make_attachment_picture_from_file(const std::string& path,
                                                                         std::string* error = nullptr);
// Straight 8-bit RGBA rows, packed (pasted pixels).
std::optional<WexoAIAttachmentPicture> make_attachment_picture_from_rgba(const std::uint8_t* rgba, std::int32_t width,
                                                                         std::int32_t height,
                                                                         std::string* error = nullptr);

}  // namespace brenlow::ai
