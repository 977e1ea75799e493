#pragma once

// Wireless Bitmap, type 0: one bit a pixel behind a header of multi-byte
// integers. The format has no magic number; the dispatcher tries it only on
// the name, and then only when the whole file has its shape.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-formats/historical/retro_assembly.h"

namespace photodoc {

struct WbmpHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t header_size = 0;  // the raster's offset
  std::uint64_t raster_size = 0;  // height x row bytes
  std::uint64_t row_bytes = 0;
};

bool parse_wbmp_header(const std::uint8_t* bytes, std::uint64_t length, WbmpHeader& header);
bool is_wbmp(const std::uint8_t* bytes, std::uint64_t length);
std::unique_ptr<DivuzDocument> decode_wbmp(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
bool write_wbmp(const RetroImage& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace photodoc
