// JPEG writing through libjpeg-turbo: gray, RGB and CMYK (as Adobe writes
// it) with the profile and the JFIF resolution, at full chroma resolution.

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Turns a bitmap without alpha into JPEG bytes in a vector. encode_jpeg checks the input, gets an
// 8-bit view of it and holds the buffers, while run_compressor drives libjpeg through its fixed
// order of calls. Compressed bytes gather in a 64 KiB buffer that the dest callbacks append to the
// caller's vector. A libjpeg error jumps back into run_compressor, which turns it into a message
// and a false result.
struct JpegErrors {
  // Must stay the first member: on_error casts the pointer in cinfo->err back to the whole struct.
  jpeg_error_mgr mgr{};
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

void on_error(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  cinfo->err->format_message(cinfo, e->message);
  // libjpeg requires that error_exit does not return, so control goes back to the setjmp in
  // run_compressor, which then yields 1.
  std::longjmp(e->jump, 1);
}

void install_errors(j_common_ptr cinfo, JpegErrors* errors) {
  cinfo->err = jpeg_std_error(&errors->mgr);
  errors->mgr.error_exit = on_error;
}

// Appends the compressed stream to a vector as it is made.
struct VectorDestination {
  // Must stay first too, since the callbacks cast cinfo->dest back to VectorDestination.
  jpeg_destination_mgr mgr{};
  std::vector<std::uint8_t>* out = nullptr;
  std::uint8_t buffer[1 << 16];
};

void dest_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
}

boolean dest_empty(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // libjpeg expects the whole buffer to be taken here, all 65536 bytes, whatever free_in_buffer
  // says.
  d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
  return TRUE;
}

void dest_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // Appends just the part in use: with 65000 bytes still free, the first 536 go out.
  d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->mgr.free_in_buffer));
}

// Compresses an 8-bit image; CMYK goes out complemented, as Adobe writes it.
bool run_compressor(const Bitmap& image, const EncodeOptions& options, std::uint8_t* scratch_row,
                    std::vector<std::uint8_t>* out, char* message) {
  const bool cmyk = image.model() == ColorModel::cmyk;
  jpeg_compress_struct cinfo{};
  JpegErrors errors;
  VectorDestination dest;
  install_errors(reinterpret_cast<j_common_ptr>(&cinfo), &errors);
  jpeg_create_compress(&cinfo);
  // longjmp runs no destructors, so the row buffer and the message storage belong to the caller.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
    return false;
  }
  dest.out = out;
  dest.mgr.init_destination = dest_init;
  dest.mgr.empty_output_buffer = dest_empty;
  dest.mgr.term_destination = dest_term;
  cinfo.dest = &dest.mgr;
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = image.channels();
  cinfo.in_color_space = image.model() == ColorModel::gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  // Reads in_color_space, so that is set before; the settings below must follow, as this call
  // would reset them.
  jpeg_set_defaults(&cinfo);
  // A quality of 0.8 gives 80.5, cut to 80; without one, 75 is used.
  jpeg_set_quality(&cinfo, static_cast<int>(options.quality.value_or(0.75) * 100.0 + 0.5), TRUE);
  if (cmyk) cinfo.write_Adobe_marker = TRUE;
  // Full-resolution colour: a colour conversion should not halve the chroma.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  if (options.dpi) {
    cinfo.density_unit = 1;
    // Unit 1 means dots per inch. 299.7 becomes 300, and 0.2 is raised to 1.
    cinfo.X_density = static_cast<UINT16>(std::clamp(options.dpi->x + 0.5, 1.0, 65535.0));
    cinfo.Y_density = static_cast<UINT16>(std::clamp(options.dpi->y + 0.5, 1.0, 65535.0));
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::vector<std::uint8_t>& icc = image.space->icc();
  // libjpeg takes the profile only between jpeg_start_compress and the first row.
  if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned int>(icc.size()));
  const std::size_t row_bytes = image.bytes_per_row();
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(cinfo.next_scanline)));
    if (cmyk) {
      // 0 becomes 255 and 40 becomes 215, in a separate row so that the bitmap stays unchanged.
      for (std::size_t i = 0; i < row_bytes; ++i) scratch_row[i] = static_cast<std::uint8_t>(255 - row[i]);
      row = scratch_row;
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool encode_jpeg(const Bitmap& source, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                 std::string* err) {
  if (source.alpha) {
    if (err) *err = "JPEG holds no transparency.";
    return false;
  }
  // Declared here so that it outlives the reference that as_8bit returns.
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
  if (!image.pixels) {
    if (err) *err = "out of memory.";
    return false;
  }
  std::vector<std::uint8_t> scratch_row(image.bytes_per_row());
  char message[JMSG_LENGTH_MAX] = {};
  // After a failure the vector may still hold bytes flushed before the error.
  out->clear();
  if (!run_compressor(image, options, scratch_row.data(), out, message)) {
    if (err) *err = std::string(message) + ".";
    return false;
  }
  return true;
}

}  // namespace quickaction
