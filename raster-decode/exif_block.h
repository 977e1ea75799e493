#pragma once

// The few EXIF facts the import reads: orientation and resolution, from a
// TIFF-structured block (optionally behind the "Exif\0\0" marker of JPEG).

#include <cstdint>
#include <optional>
#include <span>

namespace photodoc {

struct ExifFacts {
  std::optional<int> orientation;
  std::optional<double> dpi_width;
  std::optional<double> dpi_height;
};

// Reads IFD0 only; anything malformed is skipped, never read past the block.
ExifFacts read_exif_block(std::span<const std::uint8_t> block);

}  // namespace photodoc
