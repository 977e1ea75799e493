// HEIC, HEIF and AVIF through libheif: the primary image, turned upright as
// the file asks, with its profile; 8-bit writing with HEVC or AV1.

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "quick-action/codecs/codec.h"
#include "quick-action/codecs/image_metadata.h"

namespace quickaction {

namespace {

using Context = std::unique_ptr<heif_context, void (*)(heif_context*)>;
using Handle = std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)>;
using Image = std::unique_ptr<heif_image, void (*)(const heif_image*)>;

// May hold null when allocation fails; the callers test it before use.
Context new_context() { return Context(heif_context_alloc(), heif_context_free); }

std::string damaged(const heif_error& e) {
  return std::string("the HEIF file is damaged: ") + (e.message ? e.message : "unreadable data") + ".";
}

// libheif keeps pointing into file.bytes instead of copying them, so the bytes must stay alive as
// long as ctx. The size limit is set first so that it already applies while the file is parsed.
bool open_context(const SourceFile& file, heif_context* ctx, std::string* err) {
  heif_context_set_maximum_image_size_limit(ctx, kMaxSide);
  const heif_error e = heif_context_read_from_memory_without_copy(ctx, file.bytes.data(), file.bytes.size(), nullptr);
  if (e.code != heif_error_Ok) {
    if (err) *err = damaged(e);
    return false;
  }
  return true;
}

// The space of the image's pixels from its ICC profile or its colour
// description (the primaries of Display P3 and BT.2020 are told apart).
ColorSpaceRef image_space(const heif_image_handle* handle) {
  // An ICC profile goes first. If it is empty or cannot be read, control falls through to the nclx
  // description, and primaries other than the two tested leave the sRGB assumption in place.
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    std::vector<std::uint8_t> icc(size);
    if (size > 0 && heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
      return space_for_pixels(icc, ColorModel::rgb);
    }
  }
  heif_color_profile_nclx* nclx = nullptr;
  ColorSpaceRef space = ColorSpace::assumed_srgb();
  if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
    if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1) space = ColorSpace::display_p3();
    if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_2020_2_and_2100_0) space = ColorSpace::rec2020();
    // libheif allocated nclx for the caller, so it is freed here.
    heif_nclx_color_profile_free(nclx);
  }
  return space;
}

// The image's Exif (past its offset field, from the TIFF header on) and XMP.
void read_metadata_items(const heif_image_handle* handle, DecodedFrame* out) {
  // Metadata is optional: an absurd count or a bad item is passed over without an error, and the
  // image still decodes. If there are several items of one kind, the last readable one wins.
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
  if (count <= 0 || count > 64) return;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
  for (heif_item_id id : ids) {
    const std::string type = heif_image_handle_get_metadata_type(handle, id);
    const char* content = heif_image_handle_get_metadata_content_type(handle, id);
    // XMP has no item type of its own in HEIF; it is a "mime" item known by its content type.
    const bool xmp = type == "mime" && content && std::string(content) == "application/rdf+xml";
    if (type != "Exif" && !xmp) continue;
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    // The lower bound guarantees the four offset bytes read below; the upper one, 16 MiB, limits
    // what an item can make this allocate.
    if (size < 4 || size > (16u << 20)) continue;
    std::vector<std::uint8_t> data(size);
    if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok) continue;
    if (xmp) {
      out->xmp.assign(data.begin(), data.end());
      continue;
    }
    // The item opens with a big-endian offset, counted from just after itself. Bytes 0, 0, 0, 6
    // give 4 + 6 = 10, which skips a six-byte "Exif" prefix. An offset at or past the end leaves
    // exif untouched.
    const std::size_t offset = 4 + ((std::size_t(data[0]) << 24) | (data[1] << 16) | (data[2] << 8) | data[3]);
    if (offset < size) out->exif.assign(data.begin() + static_cast<std::ptrdiff_t>(offset), data.end());
  }
}

// The callback for heif_context_write; user is the output vector. It appends, so it works however
// many pieces the data comes in.
heif_error write_vector(heif_context*, const void* data, size_t size, void* user) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(user);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Shared by HEIC and AVIF, which differ only in format. The pixels are copied into a libheif
// image, encoded into the context, given their metadata and then written out. The smart pointers
// are declared so that handle, picture and encoder are released before the context.
bool encode_heif(heif_compression_format format, const Bitmap& source, const EncodeOptions& options,
                 std::vector<std::uint8_t>* out, std::string* err) {
  Bitmap scratch;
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
  // libheif takes 0 to 100: the default 0.9 becomes 90.5, cut to 90.
  heif_encoder_set_lossy_quality(encoder.get(), static_cast<int>(options.quality.value_or(0.9) * 100.0 + 0.5));
  const bool gray = image.model() == ColorModel::gray;
  heif_image* raw_image = nullptr;
  // RGB keeps alpha interleaved with colour, while gray has no interleaved form here and gets its
  // alpha as a second plane.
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
  int stride = 0, alpha_stride = 0;
  // libheif chooses the strides, which can exceed the width, so rows are addressed through them
  // and not copied as one block.
  std::uint8_t* plane = heif_image_get_plane(picture.get(), main_channel, &stride);
  std::uint8_t* alpha_plane = gray && image.alpha ? heif_image_get_plane(picture.get(), heif_channel_Alpha, &alpha_stride) : nullptr;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.row(y);
    // Plain gray, RGB and RGBA already have the plane's byte order, so a row is copied whole. Only
    // gray with alpha has to be split, from pairs of value and alpha.
    if (!gray || !image.alpha) {
      std::memcpy(plane + static_cast<std::size_t>(y) * stride, in, image.bytes_per_row());
      continue;
    }
    for (int x = 0; x < image.width; ++x) {
      plane[static_cast<std::size_t>(y) * stride + x] = in[x * 2];
      alpha_plane[static_cast<std::size_t>(y) * alpha_stride + x] = in[x * 2 + 1];
    }
  }
  const std::vector<std::uint8_t>& icc = image.space->icc();
  // The profile is attached to the picture before encoding, so that it is stored with the encoded
  // image.
  if (!icc.empty()) heif_image_set_raw_color_profile(picture.get(), "prof", icc.data(), icc.size());
  heif_image_handle* raw_handle = nullptr;
  // Besides encoding, this adds the image to ctx and returns the handle that the metadata calls
  // need. Metadata therefore goes in after this call and before heif_context_write.
  heif_error e = heif_context_encode_image(ctx.get(), picture.get(), encoder.get(), nullptr, &raw_handle);
  if (e.code != heif_error_Ok) {
    if (err) *err = std::string("the encoder failed: ") + (e.message ? e.message : "") + ".";
    return false;
  }
  Handle handle(raw_handle, heif_image_handle_release);
  if (options.metadata && !options.metadata->exif.empty()) {
    heif_context_add_exif_metadata(ctx.get(), handle.get(), options.metadata->exif.data(),
                                   static_cast<int>(options.metadata->exif.size()));
  }
  if (options.metadata && !options.metadata->xmp.empty()) {
    heif_context_add_XMP_metadata(ctx.get(), handle.get(), options.metadata->xmp.data(),
                                  static_cast<int>(options.metadata->xmp.size()));
  }
  out->clear();
  // The 1 is the version of the heif_writer struct; out travels through heif_context_write to
  // write_vector as user.
  heif_writer writer{1, write_vector};
  e = heif_context_write(ctx.get(), &writer, out);
  if (e.code != heif_error_Ok) {
    if (err) *err = std::string("the file could not be assembled: ") + (e.message ? e.message : "") + ".";
    return false;
  }
  return true;
}

}  // namespace

// Only opens the container and decodes no pixels. The result is at least 1, even if libheif
// reports no top-level image.
bool count_heif(const SourceFile& file, int* count, std::string* err) {
  Context ctx = new_context();
  if (!ctx || !open_context(file, ctx.get(), err)) return false;
  *count = std::max(1, heif_context_get_number_of_top_level_images(ctx.get()));
  return true;
}

// Decodes the primary image to interleaved RGB or RGBA, then copies it into the bitmap: 8-bit
// sources stay at 8 bits, deeper ones are stretched to the full 16-bit range. Colour space,
// premultiplication and metadata are read from the handle, not from the decoded pixels.
bool decode_heif(const SourceFile& file, DecodedFrame* out, std::string* err) {
  Context ctx = new_context();
  if (!ctx || !open_context(file, ctx.get(), err)) return false;
  heif_image_handle* raw_handle = nullptr;
  heif_error e = heif_context_get_primary_image_handle(ctx.get(), &raw_handle);
  if (e.code != heif_error_Ok) {
    if (err) *err = damaged(e);
    return false;
  }
  Handle handle(raw_handle, heif_image_handle_release);
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
  const bool wide = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
  const heif_chroma chroma = wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  // The handle knows the size from the container, so an implausible one is refused before the
  // costly decode.
  if (!plausible_size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()),
                      file.bytes.size(), err)) {
    return false;
  }
  heif_image* raw_image = nullptr;
  // Null options mean libheif's defaults, which apply the file's rotation, mirroring and cropping.
  // Asking for RGB also turns gray images into three channels.
  e = heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, chroma, nullptr);
  if (e.code != heif_error_Ok) {
    if (err) *err = damaged(e);
    return false;
  }
  Image decoded(raw_image, heif_image_release);
  // Taken from the decoded image, because the bitmap must match the plane that is copied.
  const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  const int bits = heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  Bitmap& image = out->image;
  if (!plane || !image.allocate(width, height, image_space(handle.get()), alpha, wide ? 16 : 8)) {
    if (err) *err = plane ? "out of memory." : "the HEIF file is damaged.";
    return false;
  }
  const std::size_t samples = static_cast<std::size_t>(width) * image.channels();
  // The largest value at this depth, 1023 for 10 bits. The clamp keeps the shift valid and top
  // above zero, as it is the divisor below.
  const std::uint32_t top = (1u << std::clamp(bits, 1, 16)) - 1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = plane + static_cast<std::size_t>(y) * stride;
    if (!wide) {
      std::memcpy(image.row(y), in, samples);
      continue;
    }
    auto* o = reinterpret_cast<std::uint16_t*>(image.row(y));
    for (std::size_t i = 0; i < samples; ++i) {
      // Joins two little-endian bytes and caps the value at top, so the scaled result cannot pass
      // 65535.
      const std::uint32_t v = std::min<std::uint32_t>(in[2 * i] | (in[2 * i + 1] << 8), top);
      // Rounds to nearest: at 10 bits, 512 gives (512 * 65535 + 511) / 1023 = 32800, and 1023
      // gives 65535. Even at 16 bits the sum still fits in 32 bits.
      o[i] = static_cast<std::uint16_t>((v * 65535u + top / 2) / top);
    }
  }
  // Runs after the widening, so the division works on the bitmap's final samples.
  if (alpha && heif_image_handle_is_premultiplied_alpha(handle.get())) unpremultiply(&image);
  read_metadata_items(handle.get(), out);
  // The default decode has already turned the pixels, while the Exif just read may still carry an
  // orientation tag; applying it would turn them twice.
  out->oriented = true;
  return true;
}

// Differs from encode_avif only in the codec requested; without an installed HEVC encoder the call
// fails with a message.
bool encode_heic(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out, std::string* err) {
  return encode_heif(heif_compression_HEVC, image, options, out, err);
}

// The same path with AV1, so refusals for unsupported colour models speak of HEIF here too.
bool encode_avif(const Bitmap& image, const EncodeOptions& options, std::vector<std::uint8_t>* out, std::string* err) {
  return encode_heif(heif_compression_AV1, image, options, out, err);
}

}  // namespace quickaction
