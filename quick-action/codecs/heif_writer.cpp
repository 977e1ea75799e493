// HEIC, HEIF and AVIF writing through libheif: 8-bit gray or RGB with HEVC
// or AV1, with the profile, Exif and XMP.

#include <libheif/heif.h>

#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"
#include "quick-action/codecs/image_metadata.h"

namespace quickaction {

namespace {

using Context = std::unique_ptr<heif_context, void (*)(heif_context*)>;
using Handle = std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)>;
using Image = std::unique_ptr<heif_image, void (*)(const heif_image*)>;

// The pointer carries libheif's own release function, so each return in encode_heif frees the
// context. A failed allocation gives an empty pointer, which encode_heif tests before use.
Context new_context() { return Context(heif_context_alloc(), heif_context_free); }

// Called by libheif during heif_context_write with the finished bytes. It appends, so the file
// comes out whole whether it arrives in one piece or several, provided the vector was empty at the
// start.
heif_error write_vector(heif_context*, const void* data, size_t size, void* user) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(user);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Fills a libheif picture, encodes it into the context, hangs the metadata on the resulting handle
// and only then serialises the context. `out` keeps its former content on any failure before that
// last step. `err` may be null, `out` may not.
bool encode_heif(heif_compression_format format, const Bitmap& source, const EncodeOptions& options,
                 std::vector<std::uint8_t>* out, std::string* err) {
  Bitmap scratch;
  // `scratch` has to live as long as `image`, because the returned reference may point to it.
  const Bitmap& image = as_8bit(source, &scratch);
  if (!image.pixels || (image.model() != ColorModel::gray && image.model() != ColorModel::rgb)) {
    if (err) *err = "HEIF holds gray and RGB images only.";
    return false;
  }
  Context ctx = new_context();
  heif_encoder* raw_encoder = nullptr;
  if (!ctx || heif_context_get_encoder_for_format(ctx.get(), format, &raw_encoder).code != heif_error_Ok) {
    if (err) *err = "no encoder for this format is installed.";
    return false;
  }
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(raw_encoder, heif_encoder_release);
  // Maps 0..1 to libheif's 0..100, with 0.9 giving 90 as the default. Adding 0.5 rounds instead of
  // truncating: 0.29 * 100 is slightly below 29 in floating point and would otherwise become 28.
  heif_encoder_set_lossy_quality(encoder.get(), static_cast<int>(options.quality.value_or(0.9) * 100.0 + 0.5));
  const bool gray = image.model() == ColorModel::gray;
  heif_image* raw_image = nullptr;
  // RGB keeps its alpha interleaved in the one plane, while monochrome has no interleaved form, so
  // gray alpha gets a plane of its own below.
  const heif_chroma chroma = gray ? heif_chroma_monochrome
                             : image.alpha ? heif_chroma_interleaved_RGBA
                                           : heif_chroma_interleaved_RGB;
  if (heif_image_create(image.width, image.height, gray ? heif_colorspace_monochrome : heif_colorspace_RGB, chroma,
                        &raw_image)
          .code != heif_error_Ok) {
    if (err) *err = "out of memory.";
    return false;
  }
  Image picture(raw_image, heif_image_release);
  const heif_channel main_channel = gray ? heif_channel_Y : heif_channel_interleaved;
  bool planes = heif_image_add_plane(picture.get(), main_channel, image.width, image.height, 8).code == heif_error_Ok;
  if (planes && gray && image.alpha) {
    planes = heif_image_add_plane(picture.get(), heif_channel_Alpha, image.width, image.height, 8).code ==
             heif_error_Ok;
  }
  if (!planes) {
    if (err) *err = "out of memory.";
    return false;
  }
  // libheif chooses the strides, and they may exceed the row's width. Rows are therefore placed by
  // stride, never by width.
  int stride = 0, alpha_stride = 0;
  std::uint8_t* plane = heif_image_get_plane(picture.get(), main_channel, &stride);
  std::uint8_t* alpha_plane = gray && image.alpha ? heif_image_get_plane(picture.get(), heif_channel_Alpha, &alpha_stride) : nullptr;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.row(y);
    if (!gray || !image.alpha) {
      // The source row already has the plane's layout, so it is copied whole. Widening `y` before
      // the multiplication keeps the offset of a large picture from overflowing int.
      std::memcpy(plane + static_cast<std::size_t>(y) * stride, in, image.bytes_per_row());
      continue;
    }
    for (int x = 0; x < image.width; ++x) {
      // Gray with alpha is stored as pairs, g0 a0 g1 a1, and is split here: x = 1 takes in[2] as
      // gray and in[3] as alpha.
      plane[static_cast<std::size_t>(y) * stride + x] = in[x * 2];
      alpha_plane[static_cast<std::size_t>(y) * alpha_stride + x] = in[x * 2 + 1];
    }
  }
  const std::vector<std::uint8_t>& icc = image.space->icc();
  // The profile belongs to the picture, so it has to be set before the picture is encoded.
  if (!icc.empty()) heif_image_set_raw_color_profile(picture.get(), "prof", icc.data(), icc.size());
  heif_image_handle* raw_handle = nullptr;
  heif_error e = heif_context_encode_image(ctx.get(), picture.get(), encoder.get(), nullptr, &raw_handle);
  if (e.code != heif_error_Ok) {
    // The message pointer is tested because building a string from null is undefined.
    if (err) *err = std::string("the encoder failed: ") + (e.message ? e.message : "") + ".";
    return false;
  }
  Handle handle(raw_handle, heif_image_handle_release);
  // Exif and XMP attach to the encoded image's handle, hence after encoding and before the context
  // is written.
  if (options.metadata && !options.metadata->exif.empty()) {
    heif_context_add_exif_metadata(ctx.get(), handle.get(), options.metadata->exif.data(),
                                   static_cast<int>(options.metadata->exif.size()));
  }
  if (options.metadata && !options.metadata->xmp.empty()) {
    heif_context_add_XMP_metadata(ctx.get(), handle.get(), options.metadata->xmp.data(),
                                  static_cast<int>(options.metadata->xmp.size()));
  }
  // write_vector appends, so old content would end up in front of the file.
  out->clear();
  // The 1 is the writer structure's API version; `out` reaches write_vector as its user pointer.
  heif_writer writer{1, write_vector};
  e = heif_context_write(ctx.get(), &writer, out);
  if (e.code != heif_error_Ok) {
    if (err) *err = std::string("the file could not be assembled: ") + (e.message ? e.message : "") + ".";
    return false;
  }
  return true;
}

}  // namespace

bool encode_heic(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out, std::string* err) {
  return encode_heif(heif_compression_HEVC, image, options, out, err);
}

bool encode_avif(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out, std::string* err) {
  return encode_heif(heif_compression_AV1, image, options, out, err);
}

}  // namespace quickaction
