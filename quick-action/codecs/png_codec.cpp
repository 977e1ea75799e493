// PNG through libpng: 1 to 16 bits, gray, RGB, palette, with transparency;
// the embedded profile and the resolution. APNG files count their frames.

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "quick-action/foundation/byte_order.h"
#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Decodes PNG bytes held in memory into a bitmap, encodes a bitmap back into PNG bytes, and counts
// frames by walking the chunks without libpng. Both libpng paths share one error scheme: setjmp
// fills the buffer in PngErrors, the handlers are installed after it, and on_png_error jumps back
// to the branch that frees the structs. Data passes through callbacks that read from a span or
// append to a vector. Error texts are built in separate noinline functions, which keeps
// std::string temporaries out of the frames that call setjmp.
struct PngErrors {
  std::jmp_buf jump;
  char message[200] = {};
};

// libpng requires that an error handler does not return, hence the jump. The text is copied first,
// cut to 199 characters, so that it outlives libpng's own buffer.
void on_png_error(png_structp png, png_const_charp message) {
  auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", message);
  std::longjmp(e->jump, 1);
}

// With no handler given, libpng would print its warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

struct MemoryReader {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;
};

// `at` grows only by lengths checked here, so the subtraction cannot wrap below zero.
void read_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > r->data.size() - r->at) png_error(png, "the file ends too early");
  std::memcpy(out, r->data.data() + r->at, length);
  r->at += length;
}

void write_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back to one
// that treats the io pointer as a FILE*.
void flush_memory(png_structp) {}

std::string damaged(const char* message) { return std::string("the PNG file is damaged: ") + message + "."; }

// A filled `refusal` wins over libpng's message, because it marks a stop that this code chose and
// not damage in the file.
[[gnu::noinline]] void report(const PngErrors& errors, const char* refusal, std::string* err) {
  if (err) *err = refusal[0] ? std::string(refusal) : damaged(errors.message);
}

[[gnu::noinline]] void report_unwritable(std::string* err) {
  if (err) *err = "PNG holds gray and RGB images only.";
}

[[gnu::noinline]] void report_out_of_memory(std::string* err) {
  if (err) *err = "out of memory.";
}

[[gnu::noinline]] void report_writer_error(const PngErrors& errors, std::string* err) {
  if (err) *err = std::string(errors.message) + ".";
}

// Outside the jump buffer's function, so that no string lives there.
[[gnu::noinline]] bool size_allowed(png_uint_32 width, png_uint_32 height, std::size_t bytes, char* refusal,
                                    std::size_t size) {
  std::string why;
  if (plausible_size(width, height, bytes, &why)) return true;
  std::snprintf(refusal, size, "%s", why.c_str());
  return false;
}

}  // namespace

// Frames of an animated PNG: acTL's count when that chunk comes before the
// image data, else one.
bool count_png(const SourceFile& file, int* count, std::string* err) {
  const auto& b = file.bytes;
  if (b.size() < 8) {
    if (err) *err = damaged("the file ends too early");
    return false;
  }
  *count = 1;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes length + 12
  // bytes. The first one starts after the 8-byte signature; an IHDR of 13 bytes at 8 puts the next
  // chunk at 33.
  for (std::size_t at = 8; at + 12 <= b.size();) {
    const std::uint32_t length = read_be32(b.data() + at);
    // The loop condition keeps this subtraction from wrapping. A chunk that runs past the end
    // stops the walk and leaves the count at 1.
    if (length > b.size() - at - 12) break;
    const std::uint8_t* type = b.data() + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "acTL", 4) == 0 && length >= 8) {
      const std::uint32_t frames = read_be32(b.data() + at + 8);
      // A count of 0, or of 1048576 and more, is ignored and the file counts as one frame.
      if (frames > 0 && frames < (1u << 20)) *count = static_cast<int>(frames);
      break;
    }
    at += 12 + std::size_t(length);
  }
  return true;
}

bool decode_png(const SourceFile& file, DecodedFrame* out, std::string* err) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    report_out_of_memory(err);
    return false;
  }
  PngErrors errors;
  MemoryReader reader{file.bytes};
  // Declared before setjmp, since jumping over the destructor of a vector made later would be
  // undefined behaviour.
  std::vector<png_bytep> rows;
  char refusal[120] = {};
  if (setjmp(errors.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    // Rows may be half filled by now, so the pixels are dropped and not handed on.
    out->image.pixels.reset();
    report(errors, refusal, err);
    return false;
  }
  // Only now may the handlers go in: on_png_error jumps into `errors.jump`, which setjmp has just
  // filled.
  png_set_error_fn(png, &errors, on_png_error, on_png_warning);
  png_set_read_fn(png, &reader, read_memory);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  // The text "size" is never shown. png_error serves only to reach the cleanup branch, where
  // `refusal` gives the reason.
  if (!size_allowed(width, height, file.bytes.size(), refusal, sizeof refusal)) png_error(png, "size");
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS);
  const bool gray = (type & PNG_COLOR_MASK_COLOR) == 0;
  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || has_trns;
  // Widens palette entries to RGB, low-bit gray to 8 bits and tRNS to an alpha channel. A 4-bit
  // palette file with tRNS thus arrives as 8-bit RGBA, which is what `alpha` and `bits` describe
  // to the bitmap.
  png_set_expand(png);
  // PNG stores 16-bit samples with the high byte first.
  if (depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  png_set_interlace_handling(png);
  // Must follow the transforms above; from here on png_get_rowbytes reports the size of the
  // converted rows.
  png_read_update_info(png, info);

  png_charp name = nullptr;
  png_bytep icc = nullptr;
  png_uint_32 icc_length = 0;
  int compression = 0;
  std::span<const std::uint8_t> profile;
  // `profile` points into memory owned by `info`, so it has to be used before the structs are
  // destroyed.
  if (png_get_iCCP(png, info, &name, &compression, &icc, &icc_length)) profile = {icc, icc_length};
  const int bits = depth == 16 ? 16 : 8;
  // libpng writes straight into the bitmap, so its row size must equal the bitmap's, or it would
  // write across row borders.
  if (!out->image.allocate(static_cast<int>(width), static_cast<int>(height),
                           space_for_pixels(profile, gray ? ColorModel::gray : ColorModel::rgb), alpha, bits) ||
      png_get_rowbytes(png, info) != out->image.bytes_per_row()) {
    std::snprintf(refusal, sizeof refusal, "out of memory.");
    png_error(png, "memory");
  }
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out->image.row(static_cast<int>(y));
  png_read_image(png, rows.data());
  png_uint_32 res_x = 0, res_y = 0;
  int unit = 0;
  // pHYs counts pixels per metre: 11811 * 0.0254 gives 299.9994 dpi. Without the metre unit it
  // states only an aspect ratio, and `dpi` stays unset.
  if (png_get_pHYs(png, info, &res_x, &res_y, &unit) && unit == PNG_RESOLUTION_METER && res_x > 0 && res_y > 0) {
    out->dpi = Resolution{res_x * 0.0254, res_y * 0.0254};
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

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
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  // Cleared because write_memory only appends. After a failure `out` may hold part of a file, so
  // it is usable only on a true result.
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
  if (options.dpi) {
    // Rounded to whole pixels per metre: 72 dpi / 0.0254 is 2834.65 and is stored as 2835.
    png_set_pHYs(png, info, static_cast<png_uint_32>(options.dpi->x / 0.0254 + 0.5),
                 static_cast<png_uint_32>(options.dpi->y / 0.0254 + 0.5), PNG_RESOLUTION_METER);
  }
  // Writes the chunks that precede the image data, so profile and resolution must be set before
  // it.
  png_write_info(png, info);
  if (image.bits == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.row(y));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace quickaction
