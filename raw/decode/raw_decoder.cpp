/*
 * Wraps LibRaw for the pipeline. Calls have an order: open, unpack, then the queries and sample
 * access, develop where it is wanted, and release last. One State holds the LibRaw object, the
 * damage count that its callback raises and the black table that unpack builds. The layout decides
 * how pixels are obtained: Bayer, Mono and Linear samples can be read in place, while Processed
 * pictures come from develop. Exceptions during opening, unpacking and developing end as a false
 * result.
 */
#include "raw/decode/raw_decoder.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace korvi::raw {

namespace {

// Raw images above this many samples are refused before anything is allocated.
constexpr std::int64_t kMaxRawPixels = std::int64_t(1) << 29;
// A file must hold at least one byte per this many declared raw pixels:
// lossless raw compression never packs denser, so a small file that
// declares a huge sensor is refused before the decoder allocates for it.
constexpr std::int64_t kMaxPixelsPerByte = 16;
// Handed to LibRaw as its own cap on raw memory, in megabytes, so 8 GiB.
constexpr unsigned kMaxRawMemoryMb = 8192;

// The decoder reports damage through callbacks; they only count.
void count_data_error(void* data, const char*, const int) {
  // The null test lets raw_decoder_recognises install this handler without a counter.
  if (data) ++*static_cast<int*>(data);
}
void ignore_memory_error(void*, const char*, const char*) {}

// LibRaw's flip codes back to Exif orientation.
int exif_from_flip(int flip) {
  // In a flip code, bit 1 mirrors the columns, bit 2 mirrors the rows and bit 4 swaps the axes.
  // Code 3 is thus a half turn, Exif 3, and code 6 a quarter turn clockwise, Exif 6. Codes outside
  // the table count as upright.
  static constexpr int kExif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
  return flip >= 0 && flip < 8 ? kExif[flip] : 1;
}

bool is_two_by_two_bayer(unsigned filters) {
  if (filters < 1000) return false;  // no mosaic, X-Trans (9) or a Leaf pattern
  // The 8x2 table of LibRaw repeats every two rows for a Bayer mosaic.
  const unsigned pair = filters & 0xFF;
  // Each byte of the mask describes two rows, so four equal bytes mean that the pattern repeats
  // every two rows. 0x94949494, which is RGGB, passes.
  return ((filters >> 8) & 0xFF) == pair && ((filters >> 16) & 0xFF) == pair && (filters >> 24) == pair;
}

}  // namespace

struct RawDecoder::State {
  LibRaw* lr = nullptr;
  // LibRaw's callback holds the address of this counter, so the State must stay in place as long
  // as `lr` lives.
  int data_errors = 0;
  std::size_t file_size = 0;
  // Starts with a single 0 so that lookups are valid even before unpack fills the table.
  std::vector<float> blacks{0.0f};  // per-position black, black_rows x black_cols, by position modulo
  int black_rows = 1, black_cols = 1;

  ~State() { delete lr; }
  libraw_data_t& d() { return lr->imgdata; }
  const libraw_data_t& d() const { return lr->imgdata; }
};

RawDecoder::RawDecoder() : state_(std::make_unique<State>()) {}
// Defined here, where State is complete, as the unique_ptr needs that to delete it.
RawDecoder::~RawDecoder() = default;

// LibRaw reads from the caller's bytes without copying them, so they have to stay mapped until
// unpack has finished.
bool RawDecoder::open(const std::uint8_t* bytes, std::size_t size) {
  try {
    state_->lr = new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE);
    if (!state_->lr) return false;
    LibRaw& lr = *state_->lr;
    lr.set_dataerror_handler(count_data_error, &state_->data_errors);
    lr.set_memerror_handler(ignore_memory_error, nullptr);
    lr.imgdata.params.max_raw_memory_mb = kMaxRawMemoryMb;
    state_->file_size = size;
    if (lr.open_buffer(const_cast<std::uint8_t*>(bytes), size) != LIBRAW_SUCCESS) return false;
    const libraw_image_sizes_t& s = lr.imgdata.sizes;
    const std::int64_t raw_pixels = std::int64_t(s.raw_width) * s.raw_height;
    if (s.width < 1 || s.height < 1 || raw_pixels < 1 || raw_pixels > kMaxRawPixels) return false;
    // A file of 1,000,000 bytes may declare up to 16,004,096 raw pixels; the extra 4096 gives very
    // small files some room.
    if (raw_pixels > std::int64_t(size) * kMaxPixelsPerByte + 4096) return false;
    return true;
  } catch (...) {
    return false;
  }
}

bool RawDecoder::unpack() {
  try {
    LibRaw& lr = *state_->lr;
    // LibRaw can report success on damaged data, so the callback count and its own error count are
    // checked as well.
    if (lr.unpack() != LIBRAW_SUCCESS || state_->data_errors > 0 || lr.error_count() > 0) return false;
    const libraw_colordata_t& c = lr.imgdata.color;
    // In LibRaw's black table, entries 0 to 3 are per-channel levels, 4 and 5 the rows and columns
    // of a repeating pattern, and the pattern itself starts at 6.
    const unsigned rows = c.cblack[4], cols = c.cblack[5];
    const bool pattern = rows > 0 && cols > 0 && rows <= 32 && cols <= 32 && 6 + rows * cols <= LIBRAW_CBLACK_SIZE;
    // The table repeats with the black pattern and the 2x2 colour pattern.
    const int br = pattern ? int(rows % 2 ? rows * 2 : rows) : 2;
    const int bc = pattern ? int(cols % 2 ? cols * 2 : cols) : 2;
    state_->black_rows = br;
    state_->black_cols = bc;
    state_->blacks.assign(std::size_t(br) * std::size_t(bc), 0.0f);
    for (int r = 0; r < br; ++r)
      for (int q = 0; q < bc; ++q) {
        // The black of a position is a sum: the common level, the level of its channel if there is
        // a colour filter, and the pattern entry if there is one.
        float b = float(c.black);
        if (lr.imgdata.idata.filters) b += float(c.cblack[lr.COLOR(r, q) & 3]);
        if (pattern) b += float(c.cblack[6 + (unsigned(r) % rows) * cols + unsigned(q) % cols]);
        state_->blacks[std::size_t(r) * std::size_t(bc) + std::size_t(q)] = b;
      }
    return true;
  } catch (...) {
    return false;
  }
}

RawLayout RawDecoder::layout() const {
  const libraw_data_t& d = state_->d();
  const libraw_rawdata_t& raw = d.rawdata;
  // A non-zero fuji_width marks a sensor with a rotated grid, whose samples cannot be read as
  // plain rows and columns.
  if (d.rawdata.ioparams.fuji_width) return RawLayout::Processed;
  if (raw.raw_image) {
    if (d.idata.filters == 0) return d.idata.colors == 1 ? RawLayout::Mono : RawLayout::Processed;
    // Both tests are needed: a mask can repeat like a Bayer tile and still stand for four distinct
    // colours.
    if (is_two_by_two_bayer(d.idata.filters) && d.idata.colors == 3) return RawLayout::Bayer;
    return RawLayout::Processed;
  }
  if ((raw.color3_image || raw.color4_image) && d.idata.colors == 3) return RawLayout::Linear;
  return RawLayout::Processed;
}

bool RawDecoder::is_xtrans() const { return state_->d().idata.filters == 9; }

int RawDecoder::width() const { return state_->d().sizes.width; }
int RawDecoder::height() const { return state_->d().sizes.height; }

int RawDecoder::bayer_colour(int row, int col) const {
  const int c = state_->lr->COLOR(row, col);
  // LibRaw may number the second green of a tile 3; it is treated as the same green.
  return c == 3 ? 1 : c;
}

// Needs a successful unpack and a layout other than Processed, since one of the three buffers has
// to exist. The result points at the first visible pixel, past the masked border: with four
// samples per pixel, a left margin of 10 skips 40 samples.
const std::uint16_t* RawDecoder::active_samples() const {
  const libraw_rawdata_t& raw = state_->d().rawdata;
  const libraw_image_sizes_t& s = raw.sizes;
  const std::size_t spp = static_cast<std::size_t>(samples_per_pixel());
  const std::uint16_t* base = raw.raw_image ? raw.raw_image
                              : raw.color4_image ? &raw.color4_image[0][0]
                                                 : &raw.color3_image[0][0];
  return base + static_cast<std::size_t>(s.top_margin) * row_stride() + static_cast<std::size_t>(s.left_margin) * spp;
}

std::size_t RawDecoder::row_stride() const {
  const libraw_rawdata_t& raw = state_->d().rawdata;
  // The pitch is in bytes, so 8000 gives a stride of 4000 samples.
  return raw.sizes.raw_pitch / sizeof(std::uint16_t);
}

int RawDecoder::samples_per_pixel() const {
  const libraw_rawdata_t& raw = state_->d().rawdata;
  if (raw.raw_image) return 1;
  return raw.color4_image ? 4 : 3;
}

// Row and column count from the corner of the active area and must not be negative, as the
// remainder is used as an index.
float RawDecoder::black_at(int row, int col) const {
  return state_->blacks[std::size_t(row % state_->black_rows) * std::size_t(state_->black_cols) +
                        std::size_t(col % state_->black_cols)];
}

const float* RawDecoder::black_table(int* rows, int* cols) const {
  *rows = state_->black_rows;
  *cols = state_->black_cols;
  return state_->blacks.data();
}

float RawDecoder::channel_black(int c) const {
  const libraw_colordata_t& color = state_->d().color;
  // Leaves out the repeating pattern; the pipeline uses it for linear pictures, which have all
  // channels at each pixel.
  return float(color.black) + float(color.cblack[c & 3]);
}

float RawDecoder::first_black() const { return state_->blacks[0]; }

float RawDecoder::white() const {
  const libraw_colordata_t& c = state_->d().color;
  // A maximum of 0 means that no white level is known, so the full 16-bit range is assumed.
  return c.maximum ? float(c.maximum) : 65535.0f;
}

void RawDecoder::multipliers(float out[3]) const {
  const float* m = state_->d().color.cam_mul;
  // Written as negated comparisons so that NaN fails too. Callers have to test the first value for
  // NaN before using the result.
  if (!(m[0] > 0.0f) || !(m[1] > 0.0f) || !std::isfinite(m[0]) || !std::isfinite(m[1])) {
    out[0] = std::numeric_limits<float>::quiet_NaN();
    out[1] = out[2] = 1.0f;
    return;
  }
  // Scaled so that green is 1: recorded values of 2000, 1000 and 1500 become 2, 1 and 1.5.
  for (int c = 0; c < 3; ++c) out[c] = m[c] / m[1];
}

std::vector<CameraColourMatrix> RawDecoder::colour_matrices() const {
  const libraw_colordata_t& c = state_->d().color;
  std::vector<CameraColourMatrix> out;
  // The decoder marks no parsed fields here: a DNG matrix is one with a
  // light source and entries.
  for (const libraw_dng_color_t& dng : c.dng_color) {
    bool any = false;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) any = any || dng.colormatrix[r][k] != 0.0f;
    if (!any || dng.illuminant == 0xFFFF || dng.illuminant == 0) continue;
    CameraColourMatrix m;
    m.illuminant = dng.illuminant;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m.entries.push_back(dng.colormatrix[r][k]);
    out.push_back(std::move(m));
  }
  // The built-in matrix is only a fallback, never mixed with matrices from the file. If it is all
  // zero as well, the list stays empty.
  if (out.empty()) {
    bool any = false;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) any = any || c.cam_xyz[r][k] != 0.0f;
    if (any) {
      // The decoder's built-in matrices are measured under D65.
      CameraColourMatrix m;
      m.illuminant = kLightD65;
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m.entries.push_back(c.cam_xyz[r][k]);
      out.push_back(std::move(m));
    }
  }
  return out;
}

void RawDecoder::camera_to_srgb(float out[9]) const {
  const libraw_colordata_t& c = state_->d().color;
  // LibRaw keeps a fourth column for a fourth colour; it is dropped here. The result is row by
  // row, the order balance_and_calibrate reads.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) out[r * 3 + k] = c.rgb_cam[r][k];
}

RawShotData RawDecoder::shot_data() const {
  const libraw_data_t& d = state_->d();
  RawShotData shot;
  shot.orientation = exif_from_flip(d.sizes.flip);
  shot.iso = d.other.iso_speed;
  shot.exposure_time = d.other.shutter;
  shot.f_number = d.other.aperture;
  shot.focal_length = d.other.focal_len;
  // LibRaw's normalized spelling is preferred, with the text from the file used when that is
  // empty.
  shot.make = d.idata.normalized_make[0] ? d.idata.normalized_make : d.idata.make;
  shot.model = d.idata.normalized_model[0] ? d.idata.normalized_model : d.idata.model;
  shot.lens_make = d.lens.LensMake;
  shot.lens_model = d.lens.Lens[0] ? d.lens.Lens : d.lens.makernotes.Lens;
  return shot;
}

bool RawDecoder::develop(FloatBuffer* rgb, int* width, int* height, float noiseThreshold, bool half) {
  try {
    LibRaw& lr = *state_->lr;
    libraw_output_params_t& p = lr.imgdata.params;
    // These settings ask for camera white balance, sRGB primaries, 16 bits and a gamma of 1, which
    // keeps the values linear. Automatic brightening and the adjustment of the maximum are off,
    // because either would shift the scale that the factor `t` below relies on.
    p.use_camera_wb = 1;
    p.use_camera_matrix = 1;
    p.output_color = 1;
    p.output_bps = 16;
    p.gamm[0] = p.gamm[1] = 1.0;
    p.no_auto_bright = 1;
    p.highlight = 0;
    p.adjust_maximum_thr = 0.0f;
    // The decoder's three-pass X-Trans interpolation works in 512-pixel
    // tiles and refuses smaller pictures; they get its one-pass form.
    const libraw_image_sizes_t& s = lr.imgdata.sizes;
    p.user_qual = lr.imgdata.idata.filters == 9 && (s.width < 512 || s.height < 512) ? 1 : 3;
    // Keeps LibRaw from turning the picture. The pipeline applies the orientation itself, so it
    // would otherwise be turned twice.
    p.user_flip = 0;
    p.threshold = noiseThreshold > 0 ? noiseThreshold : 0;
    p.half_size = half ? 1 : 0;
    if (lr.dcraw_process() != LIBRAW_SUCCESS || state_->data_errors > 0) return false;
    // The decoder puts the white of its weakest channel at 65535; the bridge
    // puts the sensor white at 1.0 with green's multiplier at 1.
    const float* pre = lr.imgdata.color.pre_mul;
    float low = std::numeric_limits<float>::max();
    for (int c = 0; c < 4; ++c)
      if (pre[c] > 0.0f) low = std::min(low, pre[c]);
    const float green = pre[1] > 0.0f ? pre[1] : 1.0f;
    // With multipliers 0.8, 1 and 1.5 red is the weakest, so 65535 maps to 0.8. With 2, 1 and 1.5
    // it is green, and 65535 maps to 1.0. Entries of 0 are unused channels and are passed over.
    const float t = (low == std::numeric_limits<float>::max() ? 1.0f : low / green) / 65535.0f;
    int w = 0, h = 0, colours = 0, bps = 0;
    lr.get_mem_image_format(&w, &h, &colours, &bps);
    if (w < 1 || h < 1 || colours < 1 || bps != 16) return false;
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    std::vector<std::uint16_t> scan;
    scan.resize(pixels * std::size_t(colours));
    // The second argument is the row length in bytes: 6000 pixels of three 16-bit colours take
    // 36000. The 0 asks for RGB order.
    if (lr.copy_mem_image(scan.data(), w * colours * 2, 0) != LIBRAW_SUCCESS) return false;
    // The processed image has been copied, so it is dropped before the larger float buffer is
    // allocated.
    lr.free_image();
    if (!rgb->allocate_zeroed(pixels * 3)) return false;
    float* out = rgb->data();
    for (std::size_t i = 0; i < pixels; ++i)
      for (int k = 0; k < 3; ++k) {
        // The channel index stops at the last one present, so a one-colour picture repeats its
        // grey in all three outputs.
        const float v = float(scan[i * std::size_t(colours) + std::size_t(std::min(k, colours - 1))]) * t;
        out[i * 3 + std::size_t(k)] = std::min(std::max(v, 0.0f), 64.0f);
      }
    *width = w;
    *height = h;
    return true;
  } catch (...) {
    return false;
  }
}

void RawDecoder::release() {
  // Frees LibRaw's buffers but keeps the object. Pointers from active_samples are invalid
  // afterwards, while the black table lives in State and remains.
  if (state_->lr) state_->lr->recycle();
}

bool raw_decoder_recognises(const std::uint8_t* bytes, std::size_t size) {
  try {
    std::unique_ptr<LibRaw> lr(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    if (!lr) return false;
    lr->set_memerror_handler(ignore_memory_error, nullptr);
    lr->set_dataerror_handler(count_data_error, nullptr);
    // Opening parses the headers only; no samples are unpacked.
    return lr->open_buffer(const_cast<std::uint8_t*>(bytes), size) == LIBRAW_SUCCESS;
  } catch (...) {
    return false;
  }
}

}  // namespace korvi::raw
