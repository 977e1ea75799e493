// PNG writing through libpng: 8 and 16-bit gray and RGB, with alpha, the
// profile and the resolution.

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Encodes a gray or RGB bitmap into PNG bytes in a caller's vector. The model is checked first,
// then libpng gets its structs, the jump buffer, the handlers and the header fields, in that
// order, and finally the rows. Any libpng error jumps back into encode_png, which frees the
// structs and reports the message saved in PngErrors.
struct PngErrors {
  std::jmp_buf jump;
  char message[200] = {};
};

void on_png_error(png_structp png, png_const_charp message) {
  // png_set_error_fn registered the PngErrors of the running encode_png call, so this pointer
  // leads back to that call's stack frame.
  auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", message);
  std::longjmp(e->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void write_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The vector needs no flushing, but a null callback would make libpng use its FILE* version.
void flush_memory(png_structp) {}

// The report functions stay out of line so that their temporary strings never live in the frame
// that calls setjmp.
[[gnu::noinline]] void report_unwritable(std::string* err) {
  if (err) *err = "PNG holds gray and RGB images only.";
}

[[gnu::noinline]] void report_out_of_memory(std::string* err) {
  if (err) *err = "out of memory.";
}

[[gnu::noinline]] void report_writer_error(const PngErrors& errors, std::string* err) {
  if (err) *err = std::string(errors.message) + ".";
}

}  // namespace

bool encode_png(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                std::string* err) {
  if (image.model() != ColorModel::gray && image.model() != ColorModel::rgb) {
    report_unwritable(err);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    report_out_of_memory(err);
    return false;
  }
  PngErrors errors;
  // Sized before setjmp, so that an error jump skips neither its construction nor its destructor.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  out->clear();
  if (setjmp(errors.jump)) {
    png_destroy_write_struct(&png, &info);
    report_writer_error(errors, err);
    return false;
  }
  png_set_error_fn(png, &errors, on_png_error, on_png_warning);
  png_set_write_fn(png, out, write_memory, flush_memory);
  const bool gray = image.model() == ColorModel::gray;
  const int type = gray ? (image.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                        : (image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), image.bits,
               type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const std::vector<std::uint8_t>& icc = image.space->icc();
  if (!icc.empty()) {
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                 static_cast<png_uint_32>(icc.size()));
  }
  // The 0.5 rounds to the nearest whole pixel per metre: 300 / 0.0254 is 11811.02 and becomes
  // 11811.
  if (options.dpi) {
    png_set_pHYs(png, info, static_cast<png_uint_32>(options.dpi->x / 0.0254 + 0.5),
                 static_cast<png_uint_32>(options.dpi->y / 0.0254 + 0.5), PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  // PNG wants the high byte first. Like libpng's other write transforms, the swap is requested
  // after png_write_info.
  if (image.bits == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  // The cast only satisfies libpng's signature: it copies each row into its own buffer before
  // transforming it.
  for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.row(y));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace quickaction
