#pragma once

// PNG files (saves, and the layers inside OpenRaster archives): gray, gray
// and alpha, RGB or RGBA rows at 8 or 16 bits to a complete file in memory
// (signature, IHDR, optional pHYs, iCCP, eXIf and XMP iTXt, IDAT, IEND), each row filtered by
// whichever of the five filters scores lowest. Filtering and deflate run in
// row bands on the worker pool; the bands form one zlib stream. Saves write
// the same file straight to disk as it is made (write_png_image in
// flat_encoders.h). An interlaced file's passes are cut from every row, so
// it holds the whole picture while it is made.

#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {

struct PngOptions {
  double resolution = 0;  // dots per inch; pHYs only when strictly between 0 and 1,000,000
  std::int32_t level = 6;  // zlib level 0 to 9; any other value means 6
  bool interlaced = false;  // Adam7: seven passes, the first a coarse picture
  std::uint32_t bits = 8;   // 8, or 16 with big-endian samples in the rows
  const std::vector<std::uint8_t>* icc = nullptr;  // embedded as iCCP when not empty
  const std::vector<std::uint8_t>* exif = nullptr;  // embedded as eXIf when not empty
  const std::string* xmp = nullptr;                 // embedded as the XMP iTXt when not empty
  // The "Photoshop 3.0" IPTC payload, embedded as the hex "Raw profile type
  // iptc" text ImageMagick and exiftool read, when not empty.
  const std::vector<std::uint8_t>* iptc = nullptr;
};

// `rows` points at the top row; rows lie `stride` bytes apart and hold
// width × channels samples of options.bits (1 gray, 2 gray and alpha, 3 RGB,
// 4 RGBA). On failure the output is left as it was.
bool encode_png(const std::uint8_t* rows, std::int32_t height, std::int32_t width, std::uint32_t channels,
                std::uint64_t stride, const PngOptions& options, std::vector<std::uint8_t>* out,
                std::string* error = nullptr);

// Appends one chunk: length, type, data, CRC-32 of type and data.
void png_put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                   std::uint64_t length);

}  // namespace photodoc
