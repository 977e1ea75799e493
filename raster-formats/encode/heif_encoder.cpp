/*
 * Encodes flat images as HEIF files through libheif, with HEVC or AV1. Each path opens an encoder
 * on a context, fills a picture with samples, encodes it into the context and then writes the
 * context to memory. Ordinary images go in as 8-bit interleaved RGB or RGBA; the PQ path computes
 * 10-bit Y, Cb and Cr itself and labels the file BT.2100 PQ. The collection writer keeps one
 * context and encoder across several add calls and writes all the images in finish.
 */
#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

using Context = std::unique_ptr<heif_context, void (*)(heif_context*)>;

// Appends, so the file may arrive in pieces. An exception must not pass through the library, so
// running out of memory goes back as an error code.
heif_error write_vector(heif_context*, const void* data, size_t size, void* user) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(user);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  try {
    out->insert(out->end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
  }
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

heif_compression_format format_of(HeifCodec codec) {
  return codec == HeifCodec::av1 ? heif_compression_AV1 : heif_compression_HEVC;
}

}  // namespace

bool heif_encoder_available(HeifCodec codec) { return heif_have_encoder_for_format(format_of(codec)) != 0; }

namespace {

using Encoder = std::unique_ptr<heif_encoder, void (*)(heif_encoder*)>;
using Picture = std::unique_ptr<heif_image, void (*)(const heif_image*)>;
using Nclx = std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)>;

// A null context is refused here with a message, so callers need not test their own allocation.
bool open_encoder(HeifCodec codec, double quality, Context& context, Encoder& encoder, std::string* error) {
  heif_encoder* raw_encoder = nullptr;
  if (!context || heif_context_get_encoder_for_format(context.get(), format_of(codec), &raw_encoder).code !=
                      heif_error_Ok) {
    return refuse(error, "No encoder for this format is installed.");
  }
  encoder.reset(raw_encoder);
  // Quality 0.8 becomes 80; adding 0.5 rounds to the nearest step, and values outside 0 to 1 end
  // at 0 or 100.
  heif_encoder_set_lossy_quality(encoder.get(), std::clamp(static_cast<int>(quality * 100.0 + 0.5), 0, 100));
  heif_encoder_set_parameter_string(encoder.get(), "chroma", "420");
  return true;
}

// Encodes `picture` into the context as one more top-level image (the
// first is the primary one); `nclx`, when given, is the colour box written
// in place of the encoder's default sRGB one.
bool encode_into(heif_context* context, heif_image* picture, heif_encoder* encoder, heif_color_profile_nclx* nclx,
                 std::string* error) {
  heif_image_handle* raw_handle = nullptr;
  // Options are made only to carry a colour box; a null pointer leaves libheif to its defaults.
  std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      nclx ? heif_encoding_options_alloc() : nullptr, heif_encoding_options_free);
  if (options) {
    options->output_nclx_profile = nclx;
    // Left on, this workaround would drop the colour box from the file.
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
  }
  heif_error result = heif_context_encode_image(context, picture, encoder, options.get(), &raw_handle);
  if (result.code != heif_error_Ok) {
    return refuse(error, std::string("The encoder failed: ") + (result.message ? result.message : "") + ".");
  }
  heif_image_handle_release(raw_handle);
  return true;
}

bool write_context(heif_context* context, std::vector<std::uint8_t>* out, std::string* error) {
  // Collected in a local vector, so `out` keeps its old content if the write fails.
  std::vector<std::uint8_t> file;
  heif_writer writer{1, write_vector};
  const heif_error result = heif_context_write(context, &writer, &file);
  if (result.code != heif_error_Ok) {
    return refuse(error, std::string("The file could not be written: ") + (result.message ? result.message : "") + ".");
  }
  *out = std::move(file);
  return true;
}

bool encode_and_write(heif_context* context, heif_image* picture, heif_encoder* encoder,
                      heif_color_profile_nclx* nclx, std::vector<std::uint8_t>* out, std::string* error) {
  return encode_into(context, picture, encoder, nclx, error) && write_context(context, out, error);
}

// The image's samples as an 8-bit interleaved RGB or RGBA picture.
bool make_picture(const FlatImage& image, Picture& picture, std::string* error) {
  if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
  // Gray goes out as RGB, which every HEIF reader shows. Both are written at
  // 8 bits: libaom 3.6 aborts the process on 10-bit input through libheif
  // 1.15, and HEIC readers expect 8. Only the PQ picture is 10-bit HEVC.
  const bool alpha = image.has_alpha();
  const heif_chroma chroma = alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  heif_image* raw_image = nullptr;
  if (heif_image_create(image.width, image.height, heif_colorspace_RGB, chroma, &raw_image).code != heif_error_Ok) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  picture.reset(raw_image);
  if (heif_image_add_plane(picture.get(), heif_channel_interleaved, image.width, image.height, 8).code !=
      heif_error_Ok) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
  const int out_channels = alpha ? 4 : 3;
  const std::uint32_t channels = image.channels;
  for (std::int32_t y = 0; y < image.height; ++y) {
    // The stride is in bytes and can be wider than the pixels, so each row start is computed from
    // it.
    std::uint8_t* row = plane + static_cast<std::size_t>(y) * stride;
    for (std::int32_t x = 0; x < image.width; ++x) {
      const std::uint64_t at = (static_cast<std::uint64_t>(y) * image.width + x) * channels;
      for (int c = 0; c < out_channels; ++c) {
        // Alpha is the last source channel, and gray is repeated for the three colours. In a gray
        // image with alpha, pixel 5 of row 0 starts at sample 10: red, green and blue read 10 and
        // alpha reads 11.
        const std::uint64_t source = at + (c == 3 ? channels - 1 : image.gray() ? 0 : c);
        row[x * out_channels + c] = flat_sample8(image, source);
      }
    }
  }
  if (image.icc && !image.icc->empty()) {
    heif_image_set_raw_color_profile(picture.get(), "prof", image.icc->data(), image.icc->size());
  }
  return true;
}

bool encode(const FlatImage& image, HeifCodec codec, double quality, std::vector<std::uint8_t>* out,
            std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
  Context context(heif_context_alloc(), heif_context_free);
  Encoder encoder(nullptr, heif_encoder_release);
  if (!open_encoder(codec, quality, context, encoder, error)) return false;
  Picture picture(nullptr, heif_image_release);
  if (!make_picture(image, picture, error)) return false;
  return encode_and_write(context.get(), picture.get(), encoder.get(), nullptr, out, error);
}

// BT.2020 non-constant luminance weights and the chroma scales of full-range
// 10-bit codes: Y = 1023 Y', Cb = 512 + 1023 (B' - Y') / (2 (1 - Kb)).
constexpr float kKr = 0.2627f, kKb = 0.0593f, kKg = 1.0f - kKr - kKb;
constexpr float kUnit = 1023.0f / 65535.0f;
// The chroma scales take differences of 16-bit samples. For full blue, B' - Y' is 0.9407 of 65535,
// which this scale turns into 511.5, half the code range.
constexpr float kCb = 1023.0f / (2.0f * (1.0f - kKb)) / 65535.0f;
constexpr float kCr = 1023.0f / (2.0f * (1.0f - kKr)) / 65535.0f;

// Rounds to the nearest code. The clamp matters at the top: full blue gives Cb 512 + 511.5 =
// 1023.5, which rounding would carry to 1024, beyond 10 bits.
inline std::uint16_t code10(float v) {
  return static_cast<std::uint16_t>(std::clamp(v + 0.5f, 0.0f, 1023.0f));
}

// Rows 2 cy and 2 cy + 1 into the Y plane and chroma row cy, each chroma
// sample from the mean of its (up to) four pixels.
void fill_pq_rows(const std::uint16_t* samples, int width, int height, int channels, int cy, std::uint8_t* y_plane,
                  int y_stride, std::uint8_t* cb_plane, std::uint8_t* cr_plane, int c_stride) {
  // With an odd height the last pair has one row: at height 5, cy 2 starts at row 4 and `rows` is
  // 1. `bottom` then repeats `top`, so the mean still divides by four.
  const int y0 = 2 * cy, rows = std::min(2, height - y0);
  const std::size_t row_samples = static_cast<std::size_t>(width) * channels;
  // Strides count bytes, so the offset is added before the cast to the 16-bit words that hold the
  // codes.
  auto* cb = reinterpret_cast<std::uint16_t*>(cb_plane + static_cast<std::size_t>(cy) * c_stride);
  auto* cr = reinterpret_cast<std::uint16_t*>(cr_plane + static_cast<std::size_t>(cy) * c_stride);
  const std::uint16_t* top = samples + static_cast<std::size_t>(y0) * row_samples;
  const std::uint16_t* bottom = rows > 1 ? top + row_samples : top;
  for (int r = 0; r < rows; ++r) {
    const std::uint16_t* in = r == 0 ? top : bottom;
    auto* out = reinterpret_cast<std::uint16_t*>(y_plane + static_cast<std::size_t>(y0 + r) * y_stride);
    for (int x = 0; x < width; ++x) {
      const std::uint16_t* p = in + static_cast<std::size_t>(x) * channels;
      out[x] = code10(kUnit * (kKr * p[0] + kKg * p[1] + kKb * p[2]));
    }
  }
  for (int cx = 0; cx < (width + 1) / 2; ++cx) {
    // An odd width repeats the last column: at width 5, cx 2 reads column 4 twice.
    const int x0 = 2 * cx, x1 = std::min(x0 + 1, width - 1);
    float rgb[3];
    for (int c = 0; c < 3; ++c) {
      rgb[c] = 0.25f * (float(top[static_cast<std::size_t>(x0) * channels + c]) +
                        float(top[static_cast<std::size_t>(x1) * channels + c]) +
                        float(bottom[static_cast<std::size_t>(x0) * channels + c]) +
                        float(bottom[static_cast<std::size_t>(x1) * channels + c]));
    }
    // The weights are linear, so the luma of the mean equals the mean of the four lumas before
    // rounding. A gray area has no difference from its luma and gives 512 for both Cb and Cr.
    const float luma = kKr * rgb[0] + kKg * rgb[1] + kKb * rgb[2];
    cb[cx] = code10(512.0f + kCb * (rgb[2] - luma));
    cr[cx] = code10(512.0f + kCr * (rgb[0] - luma));
  }
}

}  // namespace

bool encode_heif(const FlatImage& image, HeifCodec codec, double quality, std::vector<std::uint8_t>* out,
                 std::string* error) {
  return encode(image, codec, quality, out, error);
}

// What the collection writer keeps between calls. `failure` holds the message of an encoder that
// could not be opened and is empty otherwise; `count` is the number of images encoded so far. The
// encoder is declared after the context so that it is released first.
struct HeifCollectionWriter::State {
  Context context{heif_context_alloc(), heif_context_free};
  Encoder encoder{nullptr, heif_encoder_release};
  std::string failure;
  std::size_t count = 0;
};

// A constructor has no result to return, so a failure to open the encoder is stored, and add and
// finish report it.
HeifCollectionWriter::HeifCollectionWriter(HeifCodec codec, double quality) : state_(std::make_unique<State>()) {
  open_encoder(codec, quality, state_->context, state_->encoder, &state_->failure);
}

// Defined here because destroying `state_` needs the complete State type.
HeifCollectionWriter::~HeifCollectionWriter() = default;

// The picture lives only for this call; what accumulates in the context is the encoded form. An
// image that fails is not counted.
bool HeifCollectionWriter::add(const FlatImage& image, std::string* error) {
  if (!state_->failure.empty()) return refuse(error, state_->failure);
  Picture picture(nullptr, heif_image_release);
  if (!make_picture(image, picture, error)) return false;
  if (!encode_into(state_->context.get(), picture.get(), state_->encoder.get(), nullptr, error)) return false;
  ++state_->count;
  return true;
}

std::size_t HeifCollectionWriter::count() const { return state_->count; }

bool HeifCollectionWriter::finish(std::vector<std::uint8_t>* out, std::string* error) {
  if (!state_->failure.empty()) return refuse(error, state_->failure);
  if (!out) return refuse(error, "no output buffer");
  if (state_->count == 0) return refuse(error, "There are no images to write.");
  return write_context(state_->context.get(), out, error);
}

// The samples are taken as PQ-coded values in BT.2020 primaries already: only the matrix to Y, Cb
// and Cr is applied. A fourth channel is accepted but not read, so the result is opaque. The
// image's ICC profile is not written; the colour box describes the colours instead.
bool encode_heic_pq10(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error,
                      const std::function<void()>& samples_done) {
  if (image.bits != 16 || (image.channels != 3 && image.channels != 4) || !image.samples)
    return refuse(error, "The PQ picture needs 16-bit RGB samples.");
  if (!out) return refuse(error, "no output buffer");
  if (image.width < 1 || image.height < 1) return refuse(error, "The image has no pixels to encode.");
  Context context(heif_context_alloc(), heif_context_free);
  Encoder encoder(nullptr, heif_encoder_release);
  if (!open_encoder(HeifCodec::hevc, quality, context, encoder, error)) return false;

  // The encoder's own input form, so that libheif converts nothing and holds
  // no second copy: full-range 10-bit Y, Cb and Cr at 4:2:0.
  heif_image* raw_image = nullptr;
  if (heif_image_create(image.width, image.height, heif_colorspace_YCbCr, heif_chroma_420, &raw_image).code !=
      heif_error_Ok) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  Picture picture(raw_image, heif_image_release);
  // Rounded up so that an odd last column or row still has chroma: 5 by 5 pixels give 3 by 3.
  const int cw = (image.width + 1) / 2, ch = (image.height + 1) / 2;
  if (heif_image_add_plane(picture.get(), heif_channel_Y, image.width, image.height, 10).code != heif_error_Ok ||
      heif_image_add_plane(picture.get(), heif_channel_Cb, cw, ch, 10).code != heif_error_Ok ||
      heif_image_add_plane(picture.get(), heif_channel_Cr, cw, ch, 10).code != heif_error_Ok) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  int y_stride = 0, cb_stride = 0, cr_stride = 0;
  std::uint8_t* y_plane = heif_image_get_plane(picture.get(), heif_channel_Y, &y_stride);
  std::uint8_t* cb_plane = heif_image_get_plane(picture.get(), heif_channel_Cb, &cb_stride);
  std::uint8_t* cr_plane = heif_image_get_plane(picture.get(), heif_channel_Cr, &cr_stride);
  // fill_pq_rows takes one stride for both chroma planes, so the two have to agree.
  if (!y_plane || !cb_plane || !cr_plane || cb_stride != cr_stride)
    return refuse(error, "There is not enough memory to encode the file.");
  const auto* samples = static_cast<const std::uint16_t*>(image.samples);
  const int channels = static_cast<int>(image.channels);
  // The bands are counted in chroma rows. Each chroma row owns its one or two luma rows, so no two
  // bands write to the same row.
  platform::parallel_bands(ch, 8, 0, [&](int first, int last) {
    for (int cy = first; cy < last; ++cy)
      fill_pq_rows(samples, image.width, image.height, channels, cy, y_plane, y_stride, cb_plane, cr_plane,
                   cb_stride);
  });
  // The source samples are not read again after this point, so the callback can let the caller
  // release them. An earlier return skips it.
  if (samples_done) samples_done();

  Nclx nclx(heif_nclx_color_profile_alloc(), heif_nclx_color_profile_free);
  if (!nclx) return refuse(error, "There is not enough memory to encode the file.");
  // These labels must match the arithmetic of fill_pq_rows, BT.2020 weights and full-range codes,
  // because a reader inverts the matrix by what is written here.
  nclx->color_primaries = heif_color_primaries_ITU_R_BT_2020_2_and_2100_0;
  nclx->transfer_characteristics = heif_transfer_characteristic_ITU_R_BT_2100_0_PQ;
  nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance;
  nclx->full_range_flag = 1;
  heif_image_set_nclx_color_profile(picture.get(), nclx.get());
  return encode_and_write(context.get(), picture.get(), encoder.get(), nclx.get(), out, error);
}

}  // namespace photodoc
