#pragma once

// A picture re-encoded small: any image the system decoder reads, or the
// first page of a PDF, scaled to at most `long_side` pixels on its longer
// side (never enlarged), turned upright by its EXIF orientation, flattened
// on white and encoded as a baseline JPEG.
// Sizes are checked from the file's header before anything is decoded, and
// the picture is scaled while it decodes, a band of rows at a time, so a
// large photo never sits in memory whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skiabridge {

struct ScaledJPEGSpec {
  std::int32_t long_side = 1024;
  double quality = 0.85;
  // Files past this are refused before they are read.
  std::uint64_t max_file_bytes = std::uint64_t(1) << 30;
  // A decoded picture with an alpha channel keeps it, written as PNG.
  bool png_when_alpha = false;
};

struct ScaledJPEG {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;   // the same picture as packed 8-bit RGB rows
  std::vector<std::uint8_t> jpeg;  // the encoded file
  // With `png_when_alpha` and an alpha channel: the encoded file instead of
  // `jpeg` (and `rgb`, both empty).
  std::vector<std::uint8_t> png;
};

// width × height (pixels, or points for a page) scaled by min(long_side /
// longer side, 1), rounded half away from zero, at least 1. None when a
// side is not above 0.
std::optional<std::pair<std::int32_t, std::int32_t>> scaled_picture_size(double width, double height,
                                                                         std::int32_t long_side);

// `name` hints at the format of data without a signature. None with a
// sentence for data that is no picture, is damaged or too large.
std::optional<ScaledJPEG> scaled_jpeg(std::span<const std::uint8_t> bytes, std::string_view name,
                                      const ScaledJPEGSpec& spec, std::string* error = nullptr);
std::optional<ScaledJPEG> scaled_jpeg_from_file(const std::string& path, const ScaledJPEGSpec& spec,
                                                std::string* error = nullptr);
// Straight 8-bit RGBA rows, packed.
std::optional<ScaledJPEG> scaled_jpeg_from_rgba(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                                const ScaledJPEGSpec& spec, std::string* error = nullptr);

}  // namespace skiabridge
