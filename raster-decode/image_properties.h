#pragma once

// What the system decoder says about one image of a source without decoding
// its pixels: the answers the import asks for by property key.

#include <cstdint>
#include <optional>
#include <vector>

namespace photodoc {

// Whether a resolution a file gives (pixels per inch, after its unit) is taken
// for the document: above 1 and below 100,000. Anything else, NaN included,
// leaves the reader's default of 72, so that a damaged or near-zero value does
// not make the document print miles wide.
inline bool usable_resolution(double dpi) { return dpi > 1 && dpi < 100000; }

struct FrameDelay {
  std::optional<double> unclamped;  // seconds, as stored
  std::optional<double> clamped;    // seconds, as players show it
};

struct ImageProperties {
  std::int64_t pixel_width = 0;
  std::int64_t pixel_height = 0;
  std::optional<double> dpi_width;
  std::optional<double> dpi_height;
  // The recorded EXIF orientation, unchecked; absent when none is recorded.
  std::optional<int> orientation;
  // The file embeds a colour profile for this image.
  bool names_profile = false;
  std::optional<double> headroom;
  // Frame delays, by the container they come from.
  FrameDelay gif_delay;
  FrameDelay apng_delay;
  FrameDelay webp_delay;
};

// A gain map that rides along an image: one 8-bit component per pixel unless
// `pixel_format` says otherwise (a four-character code; 0 when absent).
struct AuxiliaryImage {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t bytes_per_row = 0;
  std::uint32_t pixel_format = 0;
  std::vector<std::uint8_t> data;
};

}  // namespace photodoc
