#pragma once

// The PNG files inside OpenRaster archives: 8-bit RGB or RGBA rows to a
// complete file in memory (signature, IHDR, an optional pHYs, IDAT, IEND),
// each row filtered by whichever of the five filters scores lowest, the
// whole deflated by zlib.

#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {

struct PngOptions {
  double resolution = 0;  // dots per inch; pHYs only when strictly between 0 and 1,000,000
  std::int32_t level = 6;  // zlib level 0 to 9; any other value means 6
};

// `rows` points at the top row; rows lie `stride` bytes apart and hold
// width × channels bytes (R, G, B and A when channels is 4). On failure the
// output is left as it was.
bool encode_png(const std::uint8_t* rows, std::int32_t height, std::int32_t width, std::uint32_t channels,
                std::uint64_t stride, const PngOptions& options, std::vector<std::uint8_t>* out,
                std::string* error = nullptr);

// Appends one chunk: length, type, data, CRC-32 of type and data.
void png_put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                   std::uint64_t length);

}  // namespace photodoc
