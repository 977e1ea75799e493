// JPEG through libjpeg-turbo: gray, RGB and CMYK, with the embedded profile,
// the JFIF or EXIF resolution, the EXIF orientation and the picture count of
// a multi-picture (MPO) index.

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/exif_block.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

// Progressive files may repeat scans without end; real encoders use a few dozen.
constexpr int kMaxScans = 1000;

// State that the callbacks reach through cinfo->err. mgr has to stay the first member, because
// they cast the jpeg_error_mgr pointer back to JpegError. The object must outlive the decompressor
// it is set up for.
struct JpegError {
  jpeg_error_mgr mgr{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump;
  bool data_lost = false;
  bool cut_short = false;  // the data ended before the image did
  char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg does not allow error_exit to return. The message is formatted while cinfo is still
// intact, then control jumps to the setjmp in read_header or run_libjpeg, which destroys the
// decompressor.
void on_jpeg_error(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  cinfo->err->format_message(cinfo, e->message);
  // Data ending inside a marker shows as a bogus marker after the end
  // libjpeg made up, once it warned of the end.
  e->cut_short = e->cut_short || cinfo->err->msg_code == JERR_INPUT_EMPTY || cinfo->err->msg_code == JERR_INPUT_EOF;
  std::longjmp(e->jump, 1);
}

// Warnings that mean pixels were made up rather than decoded.
void on_jpeg_message(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  // Levels of zero and above are trace messages; warnings come as -1.
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
      e->cut_short = true;
      [[fallthrough]];
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
      // The first of these warnings keeps its text. Decoding goes on regardless, and run_libjpeg
      // looks at data_lost once it is through. Other warnings, such as extra bytes before a
      // marker, do not reject the image.
      if (!e->data_lost) cinfo->err->format_message(cinfo, e->message);
      e->data_lost = true;
      break;
    default: break;
  }
}

// libjpeg calls this while it works through the data, so a file with endless scans is stopped in
// the middle. Scan 1000 is still accepted and scan 1001 jumps out as damage.
void on_jpeg_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    std::snprintf(reinterpret_cast<JpegError*>(cinfo->err)->message, JMSG_LENGTH_MAX, "too many scans");
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
  }
}

struct JpegFacts {
  int width = 0, height = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  bool adobe = false;
  std::vector<std::uint8_t> icc;
  ExifFacts exif;
  std::optional<double> jfif_dpi_x, jfif_dpi_y;
  int mpf_pictures = 0;  // the pictures an MPF index names
};

// NumberOfImages of an MPF segment (after "MPF\0": a TIFF header and one
// directory); 0 when it names none or no plausible count.
int mpf_picture_count(std::span<const std::uint8_t> tiff) {
  // Eight bytes hold the byte order, the magic number and the directory's offset. The test also
  // keeps size() - 2 below from wrapping around.
  if (tiff.size() < 8) return 0;
  const bool le = tiff[0] == 'I' && tiff[1] == 'I';
  if (!le && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
  const std::size_t ifd = platform::load_u32(tiff.data() + 4, le);
  if (ifd > tiff.size() - 2) return 0;
  const std::size_t entries = platform::load_u16(tiff.data() + ifd, le);
  // Entries of 12 bytes follow a 2-byte count, and each must lie wholly inside the segment
  // whatever the count claims. With the directory at 8, entry 0 fills bytes 10 to 21 and needs a
  // size of at least 22.
  for (std::size_t i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= tiff.size(); ++i) {
    const std::uint8_t* e = tiff.data() + ifd + 2 + 12 * i;
    if (platform::load_u16(e, le) == 0xB001) {
      // The value sits 8 bytes into the entry, behind the tag, type and count fields.
      const std::uint32_t n = platform::load_u32(e + 8, le);
      return n >= 1 && n < 1000 ? static_cast<int>(n) : 0;
    }
  }
  return 0;
}

// The error manager goes in first because jpeg_create_decompress already reports through it;
// progress goes in afterwards because creation zeroes the rest of the struct. jpeg_mem_src copies
// nothing, so the bytes must stay in place until the decompressor is destroyed.
void setup(jpeg_decompress_struct* cinfo, JpegError* err, std::span<const std::uint8_t> data) {
  cinfo->err = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = on_jpeg_error;
  err->mgr.emit_message = on_jpeg_message;
  jpeg_create_decompress(cinfo);
  err->progress.progress_monitor = on_jpeg_progress;
  cinfo->progress = &err->progress;
  jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
}

// False when memory runs out; nothing is thrown into libjpeg's frames.
bool read_facts(jpeg_decompress_struct* cinfo, JpegFacts* facts) {
  facts->width = static_cast<int>(cinfo->image_width);
  facts->height = static_cast<int>(cinfo->image_height);
  facts->space = cinfo->jpeg_color_space;
  facts->adobe = cinfo->saw_Adobe_marker;
  JOCTET* icc = nullptr;
  unsigned int icc_length = 0;
  // libjpeg joins the profile's APP2 pieces into a buffer from malloc, hence the free() below,
  // which also has to happen when the copy fails.
  if (jpeg_read_icc_profile(cinfo, &icc, &icc_length) && icc) {
    bool kept = true;
    try {
      facts->icc.assign(icc, icc + icc_length);
    } catch (const std::bad_alloc&) {
      kept = false;
    }
    std::free(icc);
    if (!kept) return false;
  }
  bool exif_seen = false;
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    // The first Exif segment wins and later ones are ignored. Its six-byte tag is handed on to
    // read_exif_block with the rest.
    if (!exif_seen && m->marker == JPEG_APP0 + 1 && m->data_length > 6 &&
        std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      facts->exif = read_exif_block({m->data, m->data_length});
      exif_seen = true;
    }
    if (facts->mpf_pictures == 0 && m->marker == JPEG_APP0 + 2 && m->data_length > 4 &&
        std::memcmp(m->data, "MPF\0", 4) == 0) {
      facts->mpf_pictures = mpf_picture_count({m->data + 4, m->data_length - 4});
    }
  }
  if (cinfo->saw_JFIF_marker && cinfo->X_density > 0 && cinfo->Y_density > 0 &&
      (cinfo->density_unit == 1 || cinfo->density_unit == 2)) {
    // Unit 1 counts dots per inch and unit 2 dots per centimetre, so 118 per centimetre becomes
    // 299.72 dpi. Unit 0 gives only an aspect ratio and sets no resolution.
    const double scale = cinfo->density_unit == 1 ? 1.0 : 2.54;
    facts->jfif_dpi_x = cinfo->X_density * scale;
    facts->jfif_dpi_y = cinfo->Y_density * scale;
  }
  return true;
}

// Out of line, so that its temporary strings live in a frame of their own and not in the one that
// called setjmp, which a jump could leave without running destructors.
[[gnu::noinline]] void report_damage(std::string* err, const JpegError& e) {
  platform::set_error(err, e.cut_short ? cut_short_sentence("JPEG") : damaged_sentence("JPEG", e.message));
}

bool read_header(std::span<const std::uint8_t> data, JpegFacts* facts, std::string* err) {
  jpeg_decompress_struct cinfo{};
  JpegError jerr;
  setup(&cinfo, &jerr, data);
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    report_damage(err, jerr);
    return false;
  }
  // Has to come before jpeg_read_header, which otherwise skips these segments: APP1 carries the
  // Exif block, APP2 the profile pieces and the MPF index. 0xFFFF covers the longest segment a
  // JPEG can hold.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  const bool read = read_facts(&cinfo, facts);
  jpeg_destroy_decompress(&cinfo);
  if (!read) platform::set_error(err, damaged_sentence("JPEG", "out of memory"));
  return read;
}

int color_count(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return 1;
    case JCS_CMYK:
    case JCS_YCCK: return 4;
    default: return 3;
  }
}

// An embedded profile counts only when its model fits the samples: an RGB profile in a gray file
// is passed over for the gray default. CMYK without a fitting profile gets a space that states the
// model and nothing more.
ImageColorSpaceRef jpeg_space(const JpegFacts& facts) {
  const int colors = color_count(facts.space);
  const ColorModel model = colors == 1 ? ColorModel::Monochrome : colors == 4 ? ColorModel::CMYK : ColorModel::RGB;
  ImageColorSpaceRef space = color_space_from_icc(facts.icc);
  if (space && space->model == model) return space;
  if (model == ColorModel::CMYK) {
    auto cmyk = std::make_shared<ImageColorSpace>();
    cmyk->model = ColorModel::CMYK;
    return cmyk;
  }
  return model == ColorModel::Monochrome ? gray_gamma22_color_space() : srgb_color_space();
}

constexpr int kBandRows = 64;

// Adobe's CMYK files store the complement of the ink amounts.
void complement_rows(DecodedImage* rows, int count) {
  for (int y = 0; y < count; ++y) {
    std::uint8_t* p = rows->row(y);
    // Works in place, so it must run exactly once on each row: 0 becomes 255, and a second pass
    // would undo it.
    for (std::size_t i = 0; i < rows->bytes_per_row; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
  }
}

[[gnu::noinline]] bool sink_begin(RowSink* sink, const DecodedImage& shape) { return sink->begin(shape); }
[[gnu::noinline]] void sink_rows(RowSink* sink, int first, const DecodedImage& band) { sink->rows(first, band); }

// Decodes into `out` whole, or with a sink a band at a time through `out`
// (then `out` holds one band). `out` comes with its shape and space set.
// Returns false on damage; `*stopped` when the sink refused the image.
bool run_libjpeg(std::span<const std::uint8_t> data, bool adobe, DecodedImage* out, RowSink* sink, bool* stopped,
                 std::string* err, unsigned denominator = 1) {
  jpeg_decompress_struct cinfo{};
  JpegError jerr;
  setup(&cinfo, &jerr, data);
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out->pixels.reset();
    report_damage(err, jerr);
    return false;
  }
  jpeg_read_header(&cinfo, TRUE);
  const int colors = color_count(cinfo.jpeg_color_space);
  // YCbCr comes out as RGB and YCCK as CMYK; libjpeg has no conversion from four components to
  // RGB.
  cinfo.out_color_space = colors == 1 ? JCS_GRAYSCALE : colors == 4 ? JCS_CMYK : JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom = denominator;
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  // The header is parsed anew here, so its component count is checked against the one the caller
  // put in `out`. The jump shares the cleanup above with libjpeg's own errors.
  if (colors != out->color_components || static_cast<int>(cinfo.output_components) != colors ||
      !out->allocate(width, sink ? std::min(height, kBandRows) : height, colors, AlphaInfo::None, 8)) {
    std::snprintf(jerr.message, sizeof jerr.message, "out of memory");
    std::longjmp(jerr.jump, 1);
  }
  if (sink) {
    // The sink must learn the height of the whole image, while the buffer holds one band. The
    // height is raised for shape() and then put back.
    out->height = height;
    *stopped = !sink_begin(sink, out->shape());
    out->height = std::min(height, kBandRows);
  }
  JSAMPROW rows[16];
  while (!*stopped && cinfo.output_scanline < cinfo.output_height) {
    const int first = static_cast<int>(cinfo.output_scanline);
    const int band_first = sink ? first - first % kBandRows : 0;
    // libjpeg may hand over more rows than one row group at an iMCU row's
    // end: never offer it rows past the band.
    const int band_end = sink ? std::min(height, band_first + kBandRows) : height;
    // A height of 150 gives bands starting at 0, 64 and 128. At row 60 only 4 rows are offered,
    // and at row 144 only the last 6.
    const int n = std::min(16, band_end - first);
    for (int k = 0; k < n; ++k) rows[k] = out->row(first - band_first + k);
    const int got = static_cast<int>(jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n)));
    // Leaving early is not taken for success: jpeg_finish_decompress raises an error when rows are
    // still missing.
    if (got == 0) break;
    const int done = first + got;
    if (sink && (done % kBandRows == 0 || done == height)) {
      const int count = done - band_first;
      // Done before the band is handed over, and once only, since the next band overwrites these
      // rows. Without a sink the whole image is complemented at the end instead.
      if (adobe && colors == 4) complement_rows(out, count);
      out->height = count;
      sink_rows(sink, band_first, *out);
      out->height = std::min(height, kBandRows);
    }
  }
  if (*stopped) {
    // Finishing would fail here because rows are left unread; aborting drops them without an
    // error.
    jpeg_abort_decompress(&cinfo);
  } else {
    jpeg_finish_decompress(&cinfo);
  }
  jpeg_destroy_decompress(&cinfo);
  // With a sink, bands may already have been delivered by now, so the caller has to discard them
  // when this returns false.
  if (jerr.data_lost) {
    out->pixels.reset();
    report_damage(err, jerr);
    return false;
  }
  if (!sink && adobe && colors == 4) complement_rows(out, height);
  return true;
}

bool decode_jpeg(std::span<const std::uint8_t> data, const JpegFacts& facts, DecodedImage* out, RowSink* sink,
                 std::string* err, unsigned denominator = 1) {
  // run_libjpeg compares this count with the stream's, so it has to be set first. A refusal by the
  // sink ends in `stopped`, which goes no further: the result is still true.
  out->color_components = color_count(facts.space);
  out->color_space = jpeg_space(facts);
  bool stopped = false;
  return run_libjpeg(data, facts.adobe, out, sink, &stopped, err, denominator);
}

// The largest of 8, 4 and 2 that keeps both sides (rounded up) at least the
// minimum; 1 when none does.
unsigned reduction_for(std::int64_t width, std::int64_t height, int min_width, int min_height) {
  // For 4000 × 3000 and a minimum of 900 × 600, 8 gives 500 × 375 and fails, while 4 gives 1000 ×
  // 750 and is taken. The 64-bit sides keep the rounding from overflowing.
  for (const unsigned d : {8u, 4u, 2u}) {
    if ((width + d - 1) / d >= min_width && (height + d - 1) / d >= min_height) return d;
  }
  return 1;
}

// Keeps the facts from the header and a view of the encoded bytes, which it does not own. Each
// decode starts a fresh decompressor on those bytes, so no libjpeg state is carried from one call
// to the next.
class JpegCodec final : public ImageCodec {
 public:
  JpegCodec(std::span<const std::uint8_t> data, JpegFacts facts) : data_(data), facts_(std::move(facts)) {}

  int image_count() const override { return 1; }

  bool properties(int, ImageProperties* out) const override {
    out->pixel_width = facts_.width;
    out->pixel_height = facts_.height;
    // The JFIF density goes before the EXIF one, and each axis is chosen by itself.
    out->dpi_width = facts_.jfif_dpi_x ? facts_.jfif_dpi_x : facts_.exif.dpi_width;
    out->dpi_height = facts_.jfif_dpi_y ? facts_.jfif_dpi_y : facts_.exif.dpi_height;
    out->orientation = facts_.exif.orientation;
    out->names_profile = !facts_.icc.empty();
    if (facts_.mpf_pictures > 1) out->stored_images = facts_.mpf_pictures;
    return true;
  }

  bool decode(int, DecodedImage* out, std::string* err) override {
    return decode_jpeg(data_, facts_, out, nullptr, err);
  }

  bool decode_rows(int, RowSink& sink, std::string* err) override {
    DecodedImage band;
    return decode_jpeg(data_, facts_, &band, &sink, err);
  }

  bool decode_rows_reduced(int, RowSink& sink, int min_width, int min_height, std::string* err) override {
    DecodedImage band;
    return decode_jpeg(data_, facts_, &band, &sink, err,
                       reduction_for(facts_.width, facts_.height, std::max(min_width, 1), std::max(min_height, 1)));
  }

 private:
  std::span<const std::uint8_t> data_;
  JpegFacts facts_;
};

}  // namespace

// The codec goes on reading input.bytes after this returns, so their owner must outlive it.
std::unique_ptr<ImageCodec> open_jpeg_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  JpegFacts facts;
  if (!read_header(input.bytes, &facts, err)) return nullptr;
  return std::make_unique<JpegCodec>(input.bytes, std::move(facts));
}

}  // namespace photodoc
