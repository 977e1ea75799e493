// JPEG through libjpeg-turbo: gray, RGB and CMYK with the embedded profile and
// the JFIF resolution. Multi-picture files (MPO) count their pictures.

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "quick-action/foundation/byte_order.h"
#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Progressive files may repeat scans without end; real encoders use a few dozen.
constexpr int kMaxScans = 1000;

// The callbacks receive only libjpeg's manager and cast it back to this type, which works only
// while `mgr` is the first member. The object must outlive the libjpeg structure that points to
// it.
struct JpegErrors {
  jpeg_error_mgr mgr{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump;
  bool corrupt = false;
  char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in
// run_decompressor or run_compressor. The text is formatted first, because the structure is
// destroyed there. The jump runs no destructors, so the functions it leaves must not own objects
// that need them.
void on_error(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  cinfo->err->format_message(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings that mean the rest of the picture was made up, not decoded.
void on_message(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  // Levels from 0 up are trace messages; warnings are negative. After the first warning that
  // counts, the rest are ignored, so the message names the earliest damage. Decoding goes on, and
  // run_decompressor looks at `corrupt` at the end.
  if (level >= 0 || e->corrupt) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC || code == JWRN_HUFF_BAD_CODE) {
    cinfo->err->format_message(cinfo, e->message);
    e->corrupt = true;
  }
}

void on_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::snprintf(e->message, sizeof e->message, "too many scans");
    std::longjmp(e->jump, 1);
  }
}

void install_errors(j_common_ptr cinfo, JpegErrors* errors) {
  // jpeg_std_error fills in the whole manager, so it has to run before the handlers are replaced.
  cinfo->err = jpeg_std_error(&errors->mgr);
  errors->mgr.error_exit = on_error;
  errors->mgr.emit_message = on_message;
  errors->progress.progress_monitor = on_progress;
  cinfo->progress = &errors->progress;
}

std::string damaged(const char* message) { return std::string("the JPEG file is damaged: ") + message + "."; }

// The picture count of an MPF (APP2 "MPF\0") index, or 1.
int mpf_picture_count(std::span<const std::uint8_t> b) {
  // Starts after the two-byte start-of-image marker and walks from segment to segment.
  std::size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    const std::uint8_t marker = b[at + 1];
    // Compressed data (0xDA) or the end of the image (0xD9) ends the header segments, so no index
    // is looked for beyond them.
    if (marker == 0xDA || marker == 0xD9) break;
    // These markers have no length field. A further 0xFF is a fill byte, so only one byte is
    // skipped and the next one is tried as the marker.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    // The length counts its own two bytes but not the marker. With a length of 16 the payload is
    // 14 bytes, and the next marker lies 18 bytes after this one.
    const std::size_t length = read_be16(b.data() + at + 2);
    if (length < 2 || at + 2 + length > b.size()) break;
    const std::uint8_t* seg = b.data() + at + 4;
    const std::size_t seg_length = length - 2;
    // The minimum of 16 leaves at least 12 bytes after the "MPF" tag, so the byte order and the
    // offset at 4..7 can be read, and `size - 2` below cannot wrap.
    if (marker == 0xE2 && seg_length >= 8 + 8 && std::memcmp(seg, "MPF\0", 4) == 0) {
      // Offsets in the index count from this TIFF-style header, not from the start of the segment
      // or file.
      const std::uint8_t* tiff = seg + 4;
      const std::size_t size = seg_length - 4;
      const bool le = tiff[0] == 'I' && tiff[1] == 'I';
      if (!le && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
      auto u16 = [&](std::size_t o) { return le ? read_le16(tiff + o) : read_be16(tiff + o); };
      auto u32 = [&](std::size_t o) { return le ? read_le32(tiff + o) : read_be32(tiff + o); };
      const std::size_t ifd = u32(4);
      if (ifd > size - 2) return 1;
      const std::size_t entries = u16(ifd);
      // Entries are 12 bytes each, after a two-byte count. The second condition stops at the
      // segment's end whatever the count claims: with ifd 8 and size 50, entries end at 22, 34 and
      // 46, and a fourth would need 58.
      for (std::size_t i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= size; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        if (u16(e) == 0xB001) {  // NumberOfImages
          // The value follows the entry's tag (2 bytes), type (2) and count (4).
          const std::uint32_t n = u32(e + 8);
          // A count outside 1..999 is treated as a single picture.
          return n >= 1 && n < 1000 ? static_cast<int>(n) : 1;
        }
      }
      return 1;
    }
    at += 2 + length;
  }
  return 1;
}

// Appends the compressed stream to a vector as it is made.
struct VectorDestination {
  // First member, because the callbacks cast cinfo->dest back to VectorDestination.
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
  // libjpeg calls this when the buffer is full and expects all of it to be taken, whatever
  // free_in_buffer says at that moment.
  d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = sizeof d->buffer;
  // TRUE reports the buffer as emptied; FALSE would make libjpeg suspend the compression.
  return TRUE;
}

// Called from jpeg_finish_compress for the part still in the buffer: with 65000 of 65536 bytes
// free, the last 536 are appended. It does not run after an error, so the stream then stays
// incomplete.
void dest_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->mgr.free_in_buffer));
}

}  // namespace

bool count_jpeg(const SourceFile& file, int* count, std::string* err) {
  if (file.bytes.size() < 4) {
    if (err) *err = damaged("the file ends too early");
    return false;
  }
  *count = mpf_picture_count(file.bytes);
  return true;
}

namespace {

struct JpegHeader {
  int width = 0, height = 0;
  // RGB is the default; read_header_facts changes it only for gray and for the two four-channel
  // kinds, CMYK and YCCK.
  ColorModel model = ColorModel::rgb;
  bool adobe = false;
  std::vector<std::uint8_t> icc;
  std::optional<Resolution> dpi;
};

void read_header_facts(jpeg_decompress_struct* cinfo, JpegHeader* header) {
  header->width = static_cast<int>(cinfo->image_width);
  header->height = static_cast<int>(cinfo->image_height);
  header->adobe = cinfo->saw_Adobe_marker;
  if (cinfo->jpeg_color_space == JCS_GRAYSCALE) {
    header->model = ColorModel::gray;
  } else if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
    header->model = ColorModel::cmyk;
  }
  JOCTET* icc = nullptr;
  unsigned int icc_length = 0;
  // Puts the profile together from the APP2 segments, which works only if they were saved before
  // the header was read. The buffer comes from malloc and belongs to the caller, hence std::free.
  if (jpeg_read_icc_profile(cinfo, &icc, &icc_length) && icc) {
    header->icc.assign(icc, icc + icc_length);
    std::free(icc);
  }
  if (cinfo->saw_JFIF_marker && cinfo->X_density > 0 && cinfo->Y_density > 0 &&
      (cinfo->density_unit == 1 || cinfo->density_unit == 2)) {
    // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per centimetre become 299.72
    // dpi. Unit 0 gives only a pixel ratio, so `dpi` stays empty.
    const double scale = cinfo->density_unit == 1 ? 1.0 : 2.54;
    header->dpi = Resolution{cinfo->X_density * scale, cinfo->Y_density * scale};
  }
}

// Reads the header into `header`, and with `image` (allocated beforehand at
// the header's size) the pixels too.
bool run_decompressor(std::span<const std::uint8_t> data, JpegHeader* header, Bitmap* image, char* message) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors;
  install_errors(reinterpret_cast<j_common_ptr>(&cinfo), &errors);
  jpeg_create_decompress(&cinfo);
  // on_error lands here with a non-zero value. Both the header pass and the pixel pass clean up at
  // this one place.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
    return false;
  }
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  if (!image) {
    // Must precede jpeg_read_header, which otherwise discards the APP2 segments holding the
    // profile. The pixel pass does not need them.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    read_header_facts(&cinfo, header);
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  jpeg_read_header(&cinfo, TRUE);
  const ColorModel model = image->model();
  // Set between reading the header and starting: libjpeg then converts YCbCr to RGB and YCCK to
  // CMYK while decoding.
  cinfo.out_color_space = model == ColorModel::gray ? JCS_GRAYSCALE : model == ColorModel::cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The rows are decoded straight into the bitmap, which was sized from the first pass. A
  // difference here would write past its end.
  if (static_cast<int>(cinfo.output_width) != image->width || static_cast<int>(cinfo.output_height) != image->height ||
      static_cast<int>(cinfo.output_components) != image->channels()) {
    // Leaves through on_error, so the cleanup at setjmp runs.
    ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[8];
    const int first = static_cast<int>(cinfo.output_scanline);
    // Up to 8 rows are offered at a time, and a height of 20 ends with at most 4. libjpeg may
    // deliver fewer, so the position is read from output_scanline on each turn.
    const int n = std::min(8, image->height - first);
    for (int k = 0; k < n; ++k) rows[k] = image->row(first + k);
    if (jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n)) == 0) break;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // libjpeg fills in missing data and finishes normally, so a picture can be complete in size and
  // still be rejected here.
  if (errors.corrupt) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
    return false;
  }
  return true;
}

}  // namespace

// Runs the decompressor twice, first for the header and then for the pixels, because the bitmap
// needs its size and colour space before decoding. Only the first picture of a multi-picture file
// is decoded.
bool decode_jpeg(const SourceFile& file, DecodedFrame* out, std::string* err) {
  JpegHeader header;
  char message[JMSG_LENGTH_MAX] = {};
  if (!run_decompressor(file.bytes, &header, nullptr, message)) {
    if (err) *err = damaged(message);
    return false;
  }
  // Checked before the allocation, so that a small file claiming an enormous size does not reserve
  // memory for it.
  if (!plausible_size(header.width, header.height, file.bytes.size(), err)) return false;
  if (!out->image.allocate(header.width, header.height, space_for_pixels(header.icc, header.model), false, 8)) {
    if (err) *err = "out of memory.";
    return false;
  }
  if (!run_decompressor(file.bytes, &header, &out->image, message)) {
    // Drops the partly filled pixels so that they cannot pass for a decoded image.
    out->image.pixels.reset();
    if (err) *err = damaged(message);
    return false;
  }
  // Adobe's CMYK files store the complement of the ink amounts.
  if (header.model == ColorModel::cmyk && header.adobe) {
    std::uint8_t* p = out->image.pixels.get();
    const std::size_t n = out->image.bytes_per_row() * static_cast<std::size_t>(out->image.height);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
  }
  out->dpi = header.dpi;
  return true;
}

namespace {

// Compresses an 8-bit image; CMYK goes out complemented, as Adobe writes it.
bool run_compressor(const Bitmap& image, const EncodeOptions& options, std::uint8_t* scratch_row,
                    std::vector<std::uint8_t>* out, char* message) {
  const bool cmyk = image.model() == ColorModel::cmyk;
  jpeg_compress_struct cinfo{};
  JpegErrors errors;
  VectorDestination dest;
  install_errors(reinterpret_cast<j_common_ptr>(&cinfo), &errors);
  jpeg_create_compress(&cinfo);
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
  // The defaults depend on the input colour space and component count, so those come first.
  // Quality, sampling and density come after, because this call would reset them.
  jpeg_set_defaults(&cinfo);
  // The default of 0.75 gives 75. TRUE keeps the quantisation values within the 8 bits that
  // baseline JPEG allows.
  jpeg_set_quality(&cinfo, static_cast<int>(options.quality.value_or(0.75) * 100.0 + 0.5), TRUE);
  // decode_jpeg complements CMYK only when it sees this marker, so the marker and the complement
  // below belong together: 255 - (255 - x) gives x again.
  if (cmyk) cinfo.write_Adobe_marker = TRUE;
  // Full-resolution colour: a colour conversion should not halve the chroma.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  if (options.dpi) {
    cinfo.density_unit = 1;
    // Rounds and fits the value into the 16-bit field: 72.4 becomes 72, and 0.2 becomes 1, since
    // read_header_facts ignores a density of 0.
    cinfo.X_density = static_cast<UINT16>(std::clamp(options.dpi->x + 0.5, 1.0, 65535.0));
    cinfo.Y_density = static_cast<UINT16>(std::clamp(options.dpi->y + 0.5, 1.0, 65535.0));
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::vector<std::uint8_t>& icc = image.space->icc();
  // The profile goes out as APP2 markers, which libjpeg accepts only after the start and before
  // the first scanline.
  if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned int>(icc.size()));
  const std::size_t row_bytes = image.bytes_per_row();
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(cinfo.next_scanline)));
    if (cmyk) {
      // The complement goes into a separate row because the source bitmap is const. The caller
      // owns that row, since a vector made here would leak when on_error jumps.
      for (std::size_t i = 0; i < row_bytes; ++i) scratch_row[i] = static_cast<std::uint8_t>(255 - row[i]);
      row = scratch_row;
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Flushes the last bytes through dest_term; without it the stream has no end.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool encode_jpeg(const Bitmap& source, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                 std::string* err) {
  // Transparency is refused rather than flattened, so the caller has to remove the alpha first.
  if (source.alpha) {
    if (err) *err = "JPEG holds no transparency.";
    return false;
  }
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
  if (!image.pixels) {
    if (err) *err = "out of memory.";
    return false;
  }
  std::vector<std::uint8_t> scratch_row(image.bytes_per_row());
  char message[JMSG_LENGTH_MAX] = {};
  // The destination only appends, so old content has to go first. After a failure `out` may hold
  // the beginning of a stream, and callers must go by the return value.
  out->clear();
  if (!run_compressor(image, options, scratch_row.data(), out, message)) {
    if (err) *err = std::string(message) + ".";
    return false;
  }
  return true;
}

}  // namespace quickaction
