/*
 * Encodes tightly packed 8-bit RGBA rows as a PNG held in a string. libpng pushes its output
 * through a callback that appends to that string, and reports errors by jumping back to the setjmp
 * point, where the structs are destroyed and an empty string is returned.
 */
#include "raster-formats/export/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/set_error.h"

namespace photodoc {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but passing null would make libpng fall back to its stdio flush,
// which treats the io pointer as a FILE.
void flush_nothing(png_structp) {}

}  // namespace

std::string encode_png_rgba8(int width, int height, const std::uint8_t* rgba, int compression_level,
                             std::string* error) {
  if (width <= 0 || height <= 0 || rgba == nullptr) {
    platform::set_error(error, "The image to encode is empty.");
    return {};
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    platform::set_error(error, "The PNG encoder could not start.");
    return {};
  }
  // Both objects are built before setjmp, so a jump back does not skip their destructors.
  std::string bytes;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    platform::set_error(error, "The PNG encoder failed.");
    return {};
  }
  png_set_write_fn(png, &bytes, append_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, compression_level);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * row_bytes);
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace photodoc
