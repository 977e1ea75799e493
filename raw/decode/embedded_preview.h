#pragma once

// Finding the largest usable JPEG preview inside a camera-raw file: through
// its TIFF directories where it has them, else by scanning its bytes. JPEGs
// are never decoded, only walked marker by marker.

#include <cstdint>
#include <optional>

namespace korvi::raw {

// Offset and length of one JPEG stream named by a TIFF directory.
struct KorviPreviewCandidate {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct JpegExtent {
  bool lossy_frame = false;
  std::uint64_t length = 0;  // from the start through the end-of-image marker
};

// Walks the JPEG starting at `start`, within `max_length` bytes and the
// buffer; none when it is not a complete JPEG. Only a result with a lossy
// frame counts as a usable JPEG.
std::optional<JpegExtent> korvi_raw_jpeg_extent(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t start,
                                                std::uint64_t max_length);

// The largest usable preview of the file bytes, or none.
std::optional<KorviPreviewCandidate> find_embedded_preview(const std::uint8_t* bytes, std::uint64_t size);

}  // namespace korvi::raw
