#pragma once

// What the system decoder says about one image of a source without decoding
// its pixels: the answers the import asks for by property key.

#include <cstdint>
#include <optional>
#include <string>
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
  // Images the file stores, when it stores more than the decoder hands over
  // (a TIFF's further pages, the pictures an MPO's index names, a HEIF
  // file's other top-level images, a JPEG XL animation's frames); 0 when
  // the file stores only those.
  int stored_images = 0;
  // The samples are stored without loss: lossless WebP, JPEG XL kept in its
  // original colours.
  bool lossless = false;
  // A TIFF's Compression tag; 0 for other formats.
  int tiff_compression = 0;
  // The decoder already turned the pixels as the file records (libheif
  // applies the rotation and mirroring), so the recorded orientation no
  // longer describes them.
  bool upright = false;
  // Frame delays, by the container they come from.
  FrameDelay gif_delay;
  FrameDelay apng_delay;
  FrameDelay webp_delay;
};

// The Exif and XMP a file keeps where the common metadata readers do not
// look (HEIF items, JPEG XL boxes).
struct MetadataBlocks {
  std::vector<std::uint8_t> exif;  // TIFF-structured, from its byte-order mark on
  std::string xmp;                 // the XMP packet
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
