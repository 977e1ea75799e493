// JPEG through libjpeg-turbo: gray, RGB and CMYK, with the embedded profile,
// the JFIF or EXIF resolution and the EXIF orientation.

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "raster-formats/decode/exif_block.h"
#include "raster-formats/decode/system_formats.h"

namespace photodoc {

namespace {

// Progressive files may repeat scans without end; real encoders use a few dozen.
constexpr int kMaxScans = 1000;

// Error state of one decompressor. `mgr` must stay the first member, because the callbacks get
// only `cinfo->err` and cast it back to JpegError. `message` lives here because it is read after
// the longjmp has left the callback's frame.
struct JpegError {
  jpeg_error_mgr mgr{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump;
  bool data_lost = false;
  char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg does not allow error_exit to return, so this formats the text and jumps to the setjmp in
// read_header or decode_jpeg, which destroys the decompressor.
void on_jpeg_error(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  cinfo->err->format_message(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings that mean pixels were made up rather than decoded.
void on_jpeg_message(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  // Levels from 0 up are trace messages; warnings come as -1.
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
      // The first such warning supplies the text of the report; later ones do not overwrite it.
      if (!e->data_lost) cinfo->err->format_message(cinfo, e->message);
      e->data_lost = true;
      break;
    default: break;
  }
}

// libjpeg calls this while it works, also inside jpeg_start_decompress, where a progressive file's
// scans are taken in. Scan 1001 is the first one refused. No libjpeg error is raised here, so the
// message is written by hand before the jump.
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
};

// The order matters: jpeg_create_decompress reports through `err`, so that is set first, and it
// clears the other fields, so `progress` is set after it. The source is only pointed at and must
// outlive `cinfo`.
void setup(jpeg_decompress_struct* cinfo, JpegError* err, std::span<const std::uint8_t> data) {
  cinfo->err = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = on_jpeg_error;
  err->mgr.emit_message = on_jpeg_message;
  jpeg_create_decompress(cinfo);
  err->progress.progress_monitor = on_jpeg_progress;
  cinfo->progress = &err->progress;
  jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
}

void read_facts(jpeg_decompress_struct* cinfo, JpegFacts* facts) {
  facts->width = static_cast<int>(cinfo->image_width);
  facts->height = static_cast<int>(cinfo->image_height);
  facts->space = cinfo->jpeg_color_space;
  facts->adobe = cinfo->saw_Adobe_marker;
  JOCTET* icc = nullptr;
  unsigned int icc_length = 0;
  // Joins the profile from the APP2 markers that read_header had saved. The buffer comes from
  // malloc and belongs to the caller, hence the free.
  if (jpeg_read_icc_profile(cinfo, &icc, &icc_length) && icc) {
    facts->icc.assign(icc, icc + icc_length);
    std::free(icc);
  }
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    // APP1 also carries other data such as XMP, so the six-byte tag decides. The first EXIF block
    // ends the search, and it is passed on with its tag.
    if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      facts->exif = read_exif_block({m->data, m->data_length});
      break;
    }
  }
  if (cinfo->saw_JFIF_marker && cinfo->X_density > 0 && cinfo->Y_density > 0 &&
      (cinfo->density_unit == 1 || cinfo->density_unit == 2)) {
    // Unit 1 is dots per inch and unit 2 dots per centimetre, so a density of 100 in unit 2
    // becomes 254 dpi. Unit 0 gives only an aspect ratio and sets no resolution.
    const double scale = cinfo->density_unit == 1 ? 1.0 : 2.54;
    facts->jfif_dpi_x = cinfo->X_density * scale;
    facts->jfif_dpi_y = cinfo->Y_density * scale;
  }
}

[[gnu::noinline]] void report_damage(std::string* err, const char* message) {
  if (err) *err = std::string("The JPEG file is damaged: ") + message + ".";
}

bool read_header(std::span<const std::uint8_t> data, JpegFacts* facts, std::string* err) {
  jpeg_decompress_struct cinfo{};
  JpegError jerr;
  setup(&cinfo, &jerr, data);
  // A later libjpeg error returns here with a non-zero value, so this one branch does the cleanup
  // for every call below.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    report_damage(err, jerr.message);
    return false;
  }
  // libjpeg drops these markers unless told to keep them before the header is read: APP1 for EXIF,
  // APP2 for the colour profile.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  read_facts(&cinfo, facts);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool decode_jpeg(std::span<const std::uint8_t> data, const JpegFacts& facts, DecodedImage* out, std::string* err) {
  jpeg_decompress_struct cinfo{};
  JpegError jerr;
  setup(&cinfo, &jerr, data);
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out->pixels.reset();
    report_damage(err, jerr.message);
    return false;
  }
  jpeg_read_header(&cinfo, TRUE);
  int colors = 3;
  // libjpeg turns YCCK into CMYK but not into RGB, so both four-channel kinds come out as CMYK.
  // The rest is requested as RGB, and a conversion libjpeg lacks ends in the error branch above.
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: cinfo.out_color_space = JCS_GRAYSCALE; colors = 1; break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo.out_color_space = JCS_CMYK; colors = 4; break;
    default: cinfo.out_color_space = JCS_RGB; break;
  }
  jpeg_start_decompress(&cinfo);
  if (!out->allocate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), colors,
                     AlphaInfo::None, 8) ||
      static_cast<int>(cinfo.output_components) != colors) {
    // Takes the same jump as libjpeg's own errors, so the decompressor and any pixels are released
    // in one place.
    std::snprintf(jerr.message, sizeof jerr.message, "out of memory");
    std::longjmp(jerr.jump, 1);
  }
  JSAMPROW rows[16];
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION first = cinfo.output_scanline;
    // At most 16 rows are offered at a time, and libjpeg may fill fewer, so each pass starts again
    // from `output_scanline`. With 40 rows the offers shrink to 8 once 32 are done.
    const int n = static_cast<int>(std::min<JDIMENSION>(16, cinfo.output_height - first));
    for (int k = 0; k < n; ++k) rows[k] = out->row(static_cast<int>(first) + k);
    if (jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n)) == 0) break;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // Warnings can come up to the very end of the data, so the flag is tested only after the last
  // libjpeg call; a picture with invented pixels is dropped whole.
  if (jerr.data_lost) {
    out->pixels.reset();
    report_damage(err, jerr.message);
    return false;
  }
  // Adobe's CMYK files store the complement of the ink amounts.
  if (colors == 4 && facts.adobe) {
    // A stored 255 becomes 0, no ink. The count covers full rows, including any padding at their
    // ends.
    const std::size_t n = out->bytes_per_row * static_cast<std::size_t>(out->height);
    std::uint8_t* p = out->pixels.get();
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
  }
  ColorSpaceRef space = color_space_from_icc(facts.icc);
  const ColorModel model = colors == 1 ? ColorModel::Monochrome : colors == 4 ? ColorModel::CMYK : ColorModel::RGB;
  // A profile for another model, such as an RGB profile in a gray file, cannot describe these
  // samples and gives way to the default below.
  if (space && space->model != model) space = nullptr;
  if (!space) {
    // CMYK has no default profile here, so the result names only its model.
    if (model == ColorModel::CMYK) {
      auto cmyk = std::make_shared<ColorSpace>();
      cmyk->model = ColorModel::CMYK;
      space = cmyk;
    } else {
      space = model == ColorModel::Monochrome ? gray_gamma22_color_space() : srgb_color_space();
    }
  }
  out->color_space = space;
  return true;
}

// Keeps a view of the encoded bytes, not a copy, so they must outlive the codec. The header facts
// are gathered once at opening; `decode` starts a new decompressor each time and can be repeated.
class JpegCodec final : public ImageCodec {
 public:
  JpegCodec(std::span<const std::uint8_t> data, JpegFacts facts) : data_(data), facts_(std::move(facts)) {}

  int image_count() const override { return 1; }

  bool properties(int, ImageProperties* out) const override {
    out->pixel_width = facts_.width;
    out->pixel_height = facts_.height;
    // JFIF resolution wins, and EXIF fills in only when JFIF gave no physical unit.
    out->dpi_width = facts_.jfif_dpi_x ? facts_.jfif_dpi_x : facts_.exif.dpi_width;
    out->dpi_height = facts_.jfif_dpi_y ? facts_.jfif_dpi_y : facts_.exif.dpi_height;
    out->orientation = facts_.exif.orientation;
    out->names_profile = !facts_.icc.empty();
    return true;
  }

  bool decode(int, DecodedImage* out, std::string* err) override { return decode_jpeg(data_, facts_, out, err); }

 private:
  std::span<const std::uint8_t> data_;
  JpegFacts facts_;
};

}  // namespace

std::unique_ptr<ImageCodec> open_jpeg_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  JpegFacts facts;
  if (!read_header(input.bytes, &facts, err)) return nullptr;
  return std::make_unique<JpegCodec>(input.bytes, std::move(facts));
}

}  // namespace photodoc
