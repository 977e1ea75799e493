// HEIC, HEIF and AVIF through libheif: the primary image, with the
// rotation and mirroring the file records already applied by libheif, and
// its Exif and XMP items.

#include <libheif/heif.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/exif_block.h"
#include "raster-decode/heif_owners.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

// Metadata items past these bounds are not read.
constexpr int kMaxMetadataItems = 64;
constexpr std::size_t kMaxMetadataBytes = std::size_t(16) << 20;

// The colour space an nclx box describes; sRGB (untagged) for what it cannot express.
ImageColorSpaceRef nclx_space(const heif_color_profile_nclx& n) {
  const bool srgb_primaries = n.color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                              n.color_primaries == heif_color_primaries_unspecified;
  // 0 stands for the sRGB curve and those treated like it, -1 for a transfer not expressed here,
  // such as PQ. BT.709 primaries with 0, and -1 with any primaries, return nullptr, and
  // read_colour then falls back to sRGB; linear BT.709 still gets a space of its own.
  double gamma = -1;
  switch (n.transfer_characteristics) {
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_unspecified: gamma = 0; break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M: gamma = 2.2; break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G: gamma = 2.8; break;
    case heif_transfer_characteristic_linear: gamma = 1.0; break;
    default: break;
  }
  if ((srgb_primaries && gamma == 0) || gamma < 0) return nullptr;
  const double xy[8] = {n.color_primary_red_x,   n.color_primary_red_y,  n.color_primary_green_x,
                        n.color_primary_green_y, n.color_primary_blue_x, n.color_primary_blue_y,
                        n.color_primary_white_x, n.color_primary_white_y};
  return rgb_color_space_from_primaries(xy, gamma);
}

// Whether a top-level box of the file reaches past the end of the data.
bool box_runs_past_end(std::span<const std::uint8_t> d) {
  std::uint64_t at = 0;
  while (at < d.size()) {
    // Fewer than 8 bytes cannot hold a box's size and type, so the header itself was cut.
    if (d.size() - at < 8) return true;
    std::uint64_t size = platform::load_u32(d.data() + at, false);
    // A size of 1 means that the real size follows the type as 64 bits, which makes the header 16
    // bytes long.
    if (size == 1) {
      if (d.size() - at < 16) return true;
      size = platform::load_uint(d.data() + at + 8, 8, false);
    } else if (size == 0) {
      return false;  // the last box, to the end
    }
    // A size below the 8-byte header is damage rather than a cut, and a 0 from the 64-bit field
    // would keep the loop from advancing.
    if (size < 8) return false;
    // Compared with the bytes left, before the addition, so that a huge 64-bit size cannot wrap
    // the offset. In 100 bytes, a box of 24 followed by one of 200 leaves 76 for the second, which
    // runs past the end.
    if (size > d.size() - at) return true;
    at += size;
  }
  return false;
}

// Cut short when libheif ran out of data or a box reaches past the end.
std::string failure_sentence(const heif_error& e, std::span<const std::uint8_t> data) {
  if (e.subcode == heif_suberror_End_of_data || box_runs_past_end(data)) return cut_short_sentence("HEIF");
  return damaged_sentence("HEIF", e.message ? e.message : "");
}

// Works in two stages. open parses the container and fills props_ and space_ from the primary
// image's handle; decode and metadata_blocks work later from the same handle, so open has to
// succeed before either is called. The index they take is ignored, as only the primary image is
// offered.
class HeifCodec final : public ImageCodec {
 public:
  bool open(std::span<const std::uint8_t> data, std::string* err) {
    data_ = data;
    ctx_.reset(heif_context_alloc());
    if (!ctx_) return false;
    // The context goes on reading from these bytes during decode, so they must also stay
    // unchanged.
    heif_error e = heif_context_read_from_memory_without_copy(ctx_.get(), data.data(), data.size(), nullptr);
    heif_image_handle* handle = nullptr;
    if (e.code == heif_error_Ok) e = heif_context_get_primary_image_handle(ctx_.get(), &handle);
    if (e.code != heif_error_Ok) {
      platform::set_error(err, failure_sentence(e, data_));
      return false;
    }
    handle_.reset(handle);
    props_.pixel_width = heif_image_handle_get_width(handle);
    props_.pixel_height = heif_image_handle_get_height(handle);
    props_.upright = true;
    if (const int top = heif_context_get_number_of_top_level_images(ctx_.get()); top > 1) props_.stored_images = top;
    read_colour(handle);
    read_exif(handle);
    return true;
  }

  // The primary image's Exif (from its TIFF header on) and XMP items.
  bool metadata_blocks(int, MetadataBlocks* out) const override {
    heif_image_handle* handle = handle_.get();
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    // Too many items drop them all, whereas a single item that is too large is skipped further
    // down and the others are still read.
    if (count <= 0 || count > kMaxMetadataItems) return false;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (heif_item_id id : ids) {
      const std::string_view type = heif_image_handle_get_metadata_type(handle, id);
      const char* content = heif_image_handle_get_metadata_content_type(handle, id);
      const bool xmp = type == "mime" && content && std::string_view(content) == "application/rdf+xml";
      if (type != "Exif" && !xmp) continue;
      const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
      // The lower bound keeps size - 4 from wrapping when the Exif offset is checked.
      if (size < 4 || size > kMaxMetadataBytes) continue;
      std::vector<std::uint8_t> data(size);
      if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok) continue;
      if (xmp) {
        out->xmp.assign(data.begin(), data.end());
        continue;
      }
      // The block starts with the offset of the TIFF header behind those four bytes.
      const std::size_t skip = platform::load_be32(data.data());
      // With an offset of 6, as when "Exif" and two zero bytes precede the header, the copy starts
      // at byte 10. An offset at or past the end leaves exif as it was.
      if (skip < size - 4) out->exif.assign(data.begin() + static_cast<std::ptrdiff_t>(4 + skip), data.end());
    }
    return !out->exif.empty() || !out->xmp.empty();
  }

  int image_count() const override { return 1; }

  bool properties(int, ImageProperties* out) const override {
    *out = props_;
    return true;
  }

  bool decode(int, DecodedImage* out, std::string* err) override {
    const bool alpha = heif_image_handle_has_alpha_channel(handle_.get());
    // Sources of more than 8 bits are asked for as 16-bit little-endian samples, to keep their
    // precision.
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle_.get()) > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* decoded = nullptr;
    const heif_error e = heif_decode_image(handle_.get(), &decoded, heif_colorspace_RGB, chroma, nullptr);
    // Takes ownership before the checks, so that the image is freed on each return path.
    heif::Image img(decoded);
    if (e.code != heif_error_Ok || !img) {
      platform::set_error(err, failure_sentence(e, data_));
      return false;
    }
    const int w = heif_image_get_width(img.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(img.get(), heif_channel_interleaved);
    const int range = heif_image_get_bits_per_pixel_range(img.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(img.get(), heif_channel_interleaved, &stride);
    const AlphaInfo alpha_info = !alpha ? AlphaInfo::None
                                 : heif_image_handle_is_premultiplied_alpha(handle_.get()) ? AlphaInfo::Premultiplied
                                                                                          : AlphaInfo::Straight;
    if (!plane || !out->allocate(w, h, 3, alpha_info, deep ? 16 : 8)) return false;
    for (int y = 0; y < h; ++y) {
      // libheif's rows may be padded, so each is found by its stride and only bytes_per_row of it
      // are copied.
      const std::uint8_t* src = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      std::memcpy(out->row(y), src, out->bytes_per_row);
      if (deep && range > 0 && range < 16) {
        // Stretch 10- or 12-bit codes over the full 16-bit range.
        auto* p = reinterpret_cast<std::uint16_t*>(out->row(y));
        const std::uint32_t max = (1u << range) - 1;
        for (std::size_t i = 0, n = out->bytes_per_row / 2; i < n; ++i) {
          // For 10 bits max is 1023: code 512 becomes 32800 and 1023 becomes 65535. Adding max / 2
          // rounds to nearest, and the min keeps a code above max from wrapping in 16 bits. Alpha
          // is stretched with the colours.
          p[i] = static_cast<std::uint16_t>((std::min<std::uint32_t>(p[i], max) * 65535u + max / 2) / max);
        }
      }
    }
    out->color_space = space_;
    return true;
  }

 private:
  void read_colour(heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
      std::vector<std::uint8_t> icc(heif_image_handle_get_raw_color_profile_size(handle));
      if (!icc.empty() && heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
        ImageColorSpaceRef s = color_space_from_icc(icc);
        // decode asks for RGB samples, so a profile of another model would not describe them and
        // is ignored.
        if (s && s->model == ColorModel::RGB) space_ = s;
      }
    } else if (type == heif_color_profile_type_nclx) {
      heif_color_profile_nclx* nclx = nullptr;
      if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
        space_ = nclx_space(*nclx);
        heif_nclx_color_profile_free(nclx);
      }
    }
    // Recorded before the fallback below, so that names_profile is true only for a space taken
    // from the file.
    props_.names_profile = space_ != nullptr;
    if (!space_) space_ = srgb_color_space();
  }

  void read_exif(heif_image_handle* handle) {
    heif_item_id id = 0;
    // Only the first Exif item is consulted, for its resolution; without a usable one the dpi
    // fields keep their defaults.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return;
    std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(handle, id));
    if (block.size() < 4 || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return;
    // The block starts with the offset of the TIFF header behind those four bytes.
    const std::size_t skip = platform::load_be32(block.data());
    if (skip > block.size() - 4) return;
    const ExifFacts facts = read_exif_block(std::span(block).subspan(4 + skip));
    props_.dpi_width = facts.dpi_width;
    props_.dpi_height = facts.dpi_height;
  }

  std::span<const std::uint8_t> data_;  // the caller's, outliving the codec
  heif::Context ctx_;
  // Declared after ctx_ and so released before it.
  heif::Handle handle_;
  ImageProperties props_;
  ImageColorSpaceRef space_;
};

}  // namespace

std::unique_ptr<ImageCodec> open_heif_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  auto codec = std::make_unique<HeifCodec>();
  if (!codec->open(input.bytes, err)) return nullptr;
  return codec;
}

}  // namespace photodoc
