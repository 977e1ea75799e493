#pragma once

// PNG files of given pixels, for the tests of image elements.

#include <cstdint>
#include <string>

namespace svgscene {

// PNG bytes of unpremultiplied RGBA rows (width × 4 bytes each, no padding);
// empty on failure.
std::string encode_png_rgba(int width, int height, const std::uint8_t* rgba);

// "data:image/png;base64," and the Base64 text of the PNG of unpremultiplied
// RGBA rows; empty when encoding fails.
std::string png_data_uri(int width, int height, const std::uint8_t* rgba);

}  // namespace svgscene
