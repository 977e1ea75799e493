#include "vector-engine/render/image_codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/set_error.h"

namespace svgscene {

namespace {


bool sizeAllowed(std::uint64_t width, std::uint64_t height, std::string* err) {
  if (width == 0 || height == 0) {
    platform::set_error(err, "The picture has no pixels.");
    return false;
  }
  if (width > static_cast<std::uint64_t>(kMaxImageSide) || height > static_cast<std::uint64_t>(kMaxImageSide) ||
      width * height > static_cast<std::uint64_t>(kMaxImagePixels)) {
    platform::set_error(err, "The picture is too large to decode.");
    return false;
  }
  return true;
}

// Cairo's ARGB32 is a native-endian 32-bit word; on little-endian machines
// its bytes are B, G, R, A.
bool littleEndian() {
  const std::uint16_t probe = 1;
  std::uint8_t first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

void premultiplyRows(cairo_surface_t* surface) {
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      if (a == 255) continue;
      auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
    }
  }
}

ImageRef decodePng(std::string_view bytes, std::string* err) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    platform::set_error(err, std::string("The PNG picture could not be read: ") + image.message + ".");
    return {};
  }
  if (!sizeAllowed(image.width, image.height, err)) {
    png_image_free(&image);
    return {};
  }
  image.format = littleEndian() ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  ImageRef surface = adopt_surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height)));
  if (!surface) {
    png_image_free(&image);
    platform::set_error(err, "There is not enough memory for the picture.");
    return {};
  }
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  if (!png_image_finish_read(&image, nullptr, cairo_image_surface_get_data(surface.get()), stride, nullptr)) {
    platform::set_error(err, std::string("The PNG picture is damaged: ") + image.message + ".");
    return {};
  }
  premultiplyRows(surface.get());
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
  JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Plain C state only between setjmp and longjmp: nothing here has a
// destructor that a jump could skip.
cairo_surface_t* decodeJpegRaw(const unsigned char* data, unsigned long size, char* message, std::size_t message_size,
                               bool* too_large) {
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = jpegErrorExit;
  jerr.mgr.emit_message = jpegQuiet;
  jerr.message[0] = 0;
  cairo_surface_t* volatile surface = nullptr;
  unsigned char* volatile row_buffer = nullptr;
  if (setjmp(jerr.jump)) {
    std::snprintf(message, message_size, "%s", jerr.message);
    jpeg_destroy_decompress(&cinfo);
    if (surface) cairo_surface_destroy(surface);
    std::free(row_buffer);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  const std::uint64_t w = cinfo.image_width;
  const std::uint64_t h = cinfo.image_height;
  if (w == 0 || h == 0 || w > static_cast<std::uint64_t>(kMaxImageSide) ||
      h > static_cast<std::uint64_t>(kMaxImageSide) || w * h > static_cast<std::uint64_t>(kMaxImagePixels)) {
    *too_large = true;
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : (littleEndian() ? JCS_EXT_BGRA : JCS_EXT_ARGB);
  jpeg_start_decompress(&cinfo);
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::snprintf(message, message_size, "%s", "not enough memory");
    jpeg_destroy_decompress(&cinfo);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (cmyk) {
    row_buffer = static_cast<unsigned char*>(std::malloc(w * 4));
    if (row_buffer == nullptr) {
      std::snprintf(message, message_size, "%s", "not enough memory");
      jpeg_destroy_decompress(&cinfo);
      cairo_surface_destroy(surface);
      return nullptr;
    }
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* row = pixels + static_cast<std::size_t>(cinfo.output_scanline) * stride;
    JSAMPROW target = cmyk ? row_buffer : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (cmyk) {
      // Adobe writes CMYK JPEGs inverted; plain CMYK is rare in practice.
      const bool inverted = cinfo.saw_Adobe_marker;
      std::uint32_t* out = reinterpret_cast<std::uint32_t*>(row);
      for (std::uint64_t x = 0; x < w; ++x) {
        std::uint32_t c = row_buffer[4 * x], m = row_buffer[4 * x + 1], y = row_buffer[4 * x + 2],
                      k = row_buffer[4 * x + 3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          y = 255 - y;
          k = 255 - k;
        }
        out[x] = 0xff000000u | (((c * k + 127) / 255) << 16) | (((m * k + 127) / 255) << 8) | ((y * k + 127) / 255);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row_buffer);
  cairo_surface_mark_dirty(surface);
  return surface;
}

ImageRef decodeJpeg(std::string_view bytes, std::string* err) {
  char message[JMSG_LENGTH_MAX] = {0};
  bool too_large = false;
  cairo_surface_t* surface = decodeJpegRaw(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<unsigned long>(bytes.size()), message, sizeof message,
                                           &too_large);
  if (too_large) {
    platform::set_error(err, "The picture is too large to decode.");
    return {};
  }
  if (surface == nullptr) {
    platform::set_error(err, std::string("The JPEG picture could not be read: ") + message + ".");
    return {};
  }
  return adopt_surface(surface);
}

struct PngSink {
  std::string bytes;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  static_cast<PngSink*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

ImageRef adopt_surface(cairo_surface_t* surface) {
  if (surface == nullptr) return {};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  return ImageRef(surface, cairo_surface_destroy);
}

ImageRef decode_image(std::string_view bytes, std::string* err) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return decodePng(bytes, err);
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
      static_cast<unsigned char>(bytes[1]) == 0xd8 && static_cast<unsigned char>(bytes[2]) == 0xff) {
    return decodeJpeg(bytes, err);
  }
  platform::set_error(err, "The picture is not in a format that can be shown (PNG or JPEG).");
  return {};
}

std::string encode_png_rgba(int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || rgba == nullptr) return {};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  PngSink sink;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &sink, pngWrite, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  for (int y = 0; y < height; ++y) {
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
  return "data:image/png;base64," + base64_encode(png);
}

}  // namespace svgscene
