#pragma once

// PNG encoding of straight (not premultiplied) 8-bit RGBA pixels.

#include <cstdint>
#include <string>

namespace photodoc {

// Rows are packed (width x 4 bytes each). Every row filter is allowed;
// `compression_level` is zlib's 0..9. Empty with a sentence on failure.
std::string encode_png_rgba8(int width, int height, const std::uint8_t* rgba, int compression_level,
                             std::string* error = nullptr);

}  // namespace photodoc
