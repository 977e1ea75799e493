/*
 * Encodes raw RGBA pixels as a PNG held in memory, and wraps that PNG as a data URI. libpng hands
 * its output piece by piece to a callback, which appends it to a string. An empty string stands
 * for failure in both functions.
 */
#include "vector-engine/tests/png_encoding.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/base64.h"

namespace svgscene {

namespace {

struct PngSink {
  std::string bytes;
};

void png_write(png_structp png, png_bytep data, png_size_t length) {
  static_cast<PngSink*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string encode_png_rgba(int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || rgba == nullptr) return {};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  PngSink sink;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero. The sink
  // and the rows are built above it, so the jump skips no constructor.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &sink, png_write, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  for (int y = 0; y < height; ++y) {
    // Widening y first keeps the product out of int range limits: row 2 at width 3 starts at byte
    // 24.
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4);
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(sink.bytes);
}

std::string png_data_uri(int width, int height, const std::uint8_t* rgba) {
  const std::string png = encode_png_rgba(width, height, rgba);
  if (png.empty()) return {};
  return "data:image/png;base64," + platform::base64_encode(png);
}

}  // namespace svgscene
