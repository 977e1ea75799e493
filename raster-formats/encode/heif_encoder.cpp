#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

using Context = std::unique_ptr<heif_context, void (*)(heif_context*)>;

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

bool encode(const FlatImage& image, HeifCodec codec, double quality, bool pq10, std::vector<std::uint8_t>* out,
            std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
  Context context(heif_context_alloc(), heif_context_free);
  heif_encoder* raw_encoder = nullptr;
  if (!context || heif_context_get_encoder_for_format(context.get(), format_of(codec), &raw_encoder).code !=
                      heif_error_Ok) {
    return refuse(error, "No encoder for this format is installed.");
  }
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(raw_encoder, heif_encoder_release);
  heif_encoder_set_lossy_quality(encoder.get(), std::clamp(static_cast<int>(quality * 100.0 + 0.5), 0, 100));
  heif_encoder_set_parameter_string(encoder.get(), "chroma", "420");

  // Gray goes out as RGB, which every HEIF reader shows. Both are written at
  // 8 bits: libaom 3.6 aborts the process on 10-bit input through libheif
  // 1.15, and HEIC readers expect 8. Only the PQ picture is 10-bit HEVC.
  const bool alpha = image.has_alpha();
  const bool deep = pq10;
  const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* raw_image = nullptr;
  if (heif_image_create(image.width, image.height, heif_colorspace_RGB, chroma, &raw_image).code != heif_error_Ok) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  std::unique_ptr<heif_image, void (*)(const heif_image*)> picture(raw_image, heif_image_release);
  if (heif_image_add_plane(picture.get(), heif_channel_interleaved, image.width, image.height, deep ? 10 : 8).code !=
      heif_error_Ok) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
  const int out_channels = alpha ? 4 : 3;
  const std::uint32_t channels = image.channels;
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = plane + static_cast<std::size_t>(y) * stride;
    for (std::int32_t x = 0; x < image.width; ++x) {
      const std::uint64_t at = (static_cast<std::uint64_t>(y) * image.width + x) * channels;
      for (int c = 0; c < out_channels; ++c) {
        const std::uint64_t source = at + (c == 3 ? channels - 1 : image.gray() ? 0 : c);
        if (deep) {
          const std::uint32_t v = static_cast<const std::uint16_t*>(image.samples)[source];
          const std::uint16_t ten = static_cast<std::uint16_t>((v * 1023u + 32767u) / 65535u);
          row[(x * out_channels + c) * 2] = static_cast<std::uint8_t>(ten & 0xFF);
          row[(x * out_channels + c) * 2 + 1] = static_cast<std::uint8_t>(ten >> 8);
        } else {
          row[x * out_channels + c] = flat_sample8(image, source);
        }
      }
    }
  }
  std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> nclx(
      pq10 ? heif_nclx_color_profile_alloc() : nullptr, heif_nclx_color_profile_free);
  if (pq10) {
    if (!nclx) return refuse(error, "There is not enough memory to encode the file.");
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_2020_2_and_2100_0;
    nclx->transfer_characteristics = heif_transfer_characteristic_ITU_R_BT_2100_0_PQ;
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance;
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(picture.get(), nclx.get());
  } else if (image.icc && !image.icc->empty()) {
    heif_image_set_raw_color_profile(picture.get(), "prof", image.icc->data(), image.icc->size());
  }
  heif_image_handle* raw_handle = nullptr;
  // The encoder writes the picture's own nclx rather than its default sRGB one.
  std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      pq10 ? heif_encoding_options_alloc() : nullptr, heif_encoding_options_free);
  if (options) {
    options->output_nclx_profile = nclx.get();
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
  }
  heif_error result =
      heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), &raw_handle);
  if (result.code != heif_error_Ok) {
    return refuse(error, std::string("The encoder failed: ") + (result.message ? result.message : "") + ".");
  }
  heif_image_handle_release(raw_handle);
  std::vector<std::uint8_t> file;
  heif_writer writer{1, write_vector};
  result = heif_context_write(context.get(), &writer, &file);
  if (result.code != heif_error_Ok) {
    return refuse(error, std::string("The file could not be written: ") + (result.message ? result.message : "") + ".");
  }
  *out = std::move(file);
  return true;
}

}  // namespace

bool encode_heif(const FlatImage& image, HeifCodec codec, double quality, std::vector<std::uint8_t>* out,
                 std::string* error) {
  return encode(image, codec, quality, false, out, error);
}

bool encode_heic_pq10(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error) {
  if (image.bits != 16 || image.channels != 3) return refuse(error, "The PQ picture needs 16-bit RGB samples.");
  return encode(image, HeifCodec::hevc, quality, true, out, error);
}

}  // namespace photodoc
