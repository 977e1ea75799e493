/*
 * Finds the depth or disparity pictures attached to a HEIF file's primary image and turns one of
 * them into rows of floats. Both entry points sniff the bytes, open a libheif context over them
 * and list candidates; the probe stops there, while the reader picks one candidate, decodes its
 * stored plane and scales its codes. The context reads the caller's bytes without copying them, so
 * they must outlive it. Candidates can own libheif memory, so each list goes through release after
 * its last use.
 */
#include "raster-decode/embedded_depth.h"

#include <libheif/heif.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/exif_block.h"
#include "raster-decode/heif_owners.h"
#include "raster-decode/image_codec.h"
#include "raster-decode/system_formats.h"

namespace photodoc {
namespace {

using heif::Context;
using heif::Handle;

// One depth picture of the primary image: a depth image (through its own
// accessor) or an auxiliary one.
struct Candidate {
  heif_item_id id = 0;
  bool depthImage = false;
  bool disparity = false;
  bool unsupported = false;  // a representation this build does not read
  std::uint32_t code = 0;    // its representation type, for the sentence
  const heif_depth_representation_info* info = nullptr;
};

// Compares the sniffed format's open function with the HEIF codec's rather than parsing the file.
// The min keeps first() within files shorter than kSniffBytes, since a larger count is undefined.
bool is_heif(std::span<const std::uint8_t> file) {
  const SystemFormat* format = sniff_system_format(file.first(std::min(file.size(), kSniffBytes)), "");
  return format != nullptr && format->open == open_heif_codec;
}

// Null when allocation, parsing or the lookup of the primary image fails; the caller's handle is
// set only on success.
Context open_context(std::span<const std::uint8_t> file, Handle* primary) {
  Context ctx(heif_context_alloc());
  if (!ctx) return nullptr;
  heif_error e = heif_context_read_from_memory_without_copy(ctx.get(), file.data(), file.size(), nullptr);
  heif_image_handle* handle = nullptr;
  if (e.code == heif_error_Ok) e = heif_context_get_primary_image_handle(ctx.get(), &handle);
  if (e.code != heif_error_Ok) return nullptr;
  primary->reset(handle);
  return ctx;
}

// Depth images come first, then auxiliary ones, in the order libheif lists them. That order
// decides the choice in read_embedded_depth, which takes the first match.
std::vector<Candidate> candidates(heif_image_handle* primary) {
  std::vector<Candidate> out;
  const int depth_count = heif_image_handle_get_number_of_depth_images(primary);
  std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(depth_count, 0)));
  if (depth_count > 0) heif_image_handle_get_list_of_depth_image_IDs(primary, ids.data(), depth_count);
  for (heif_item_id id : ids) {
    Candidate c{id, true, true};
    // Without a representation the MPEG convention holds: brighter is nearer.
    if (heif_image_handle_get_depth_image_representation_info(primary, id, &c.info) && c.info != nullptr) {
      c.code = static_cast<std::uint32_t>(c.info->depth_representation_type);
      // Every representation except uniform Z counts as larger-is-nearer. Nonuniform disparity is
      // included, so it can still be chosen and then refused with its code instead of being passed
      // over.
      c.disparity = c.info->depth_representation_type != heif_depth_representation_type_uniform_Z;
      c.unsupported = c.info->depth_representation_type == heif_depth_representation_type_nonuniform_disparity;
    }
    out.push_back(c);
  }
  // Alpha planes are no depth, and the depth images are already in the list from the loop above,
  // so both are filtered out.
  const int filter = LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA | LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH;
  const int aux_count = heif_image_handle_get_number_of_auxiliary_images(primary, filter);
  ids.assign(static_cast<std::size_t>(std::max(aux_count, 0)), 0);
  if (aux_count > 0) heif_image_handle_get_list_of_auxiliary_image_IDs(primary, filter, ids.data(), aux_count);
  for (heif_item_id id : ids) {
    heif_image_handle* aux = nullptr;
    // An auxiliary image that cannot be opened is skipped, so it does not hide the other
    // candidates.
    if (heif_image_handle_get_auxiliary_image_handle(primary, id, &aux).code != heif_error_Ok) continue;
    const Handle held(aux);
    const char* type = nullptr;
    if (heif_image_handle_get_auxiliary_type(aux, &type).code != heif_error_Ok || type == nullptr) continue;
    // The word may stand anywhere in the type string. The search must finish before the string is
    // freed on the next line.
    const bool disparity = std::string_view(type).find("disparity") != std::string_view::npos;
    heif_image_handle_free_auxiliary_types(aux, &type);
    if (disparity) out.push_back({id, false, true});
  }
  return out;
}

// Clearing the pointer after freeing makes a second call on the same list harmless.
void release(std::vector<Candidate>& list) {
  for (Candidate& c : list) {
    if (c.info != nullptr) heif_depth_representation_info_free(c.info);
    c.info = nullptr;
  }
}

// Falls back to 1, which means no turn, when the block is missing, too short, unreadable or holds
// a value outside 1 to 8.
int exif_orientation(heif_image_handle* handle) {
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return 1;
  std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(handle, id));
  if (block.size() < 4 || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return 1;
  // The block starts with the offset of the TIFF header behind those four bytes.
  const std::size_t skip = platform::load_be32(block.data());
  // The block has at least 4 bytes here, so the subtraction cannot wrap. For a block of 20 bytes
  // with skip 6, the TIFF header starts at byte 10; a skip of 16 leaves an empty span, which
  // yields no facts.
  if (skip > block.size() - 4) return 1;
  const ExifFacts facts = read_exif_block(std::span(block).subspan(4 + skip));
  return facts.orientation && *facts.orientation >= 1 && *facts.orientation <= 8 ? *facts.orientation : 1;
}

// to_chars gives lower case without leading zeros, so the digits are set right-aligned into eight
// zeros: 0x1AB becomes "1ab", fills positions 5 to 7 and gives "000001AB". A 32-bit code has at
// most eight digits, so the buffer suffices.
std::string hex8(std::uint32_t code) {
  char digits[8];
  std::string text = "00000000";
  const auto end = std::to_chars(digits, digits + 8, code, 16).ptr;
  const std::size_t n = static_cast<std::size_t>(end - digits);
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = digits[i];
    text[8 - n + i] = ch >= 'a' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return text;
}

// Writes to out only after the last check, so a refusal leaves it as it was.
bool read_candidate(std::span<const std::uint8_t> file, heif_image_handle* primary, const Candidate& c,
                    EmbeddedDepth& out, std::string* error) {
  if (c.unsupported) {
    return platform::refuse(error, "The file's depth data is in a format this build does not read (" + hex8(c.code) +
                                       ").");
  }
  heif_image_handle* raw = nullptr;
  const heif_error got = c.depthImage ? heif_image_handle_get_depth_image_handle(primary, c.id, &raw)
                                      : heif_image_handle_get_auxiliary_image_handle(primary, c.id, &raw);
  if (got.code != heif_error_Ok || raw == nullptr) return platform::refuse(error, "The file's depth data could not be read.");
  const Handle handle(raw);
  const int w = heif_image_handle_get_width(raw), h = heif_image_handle_get_height(raw);
  if (w < 1 || h < 1) return platform::refuse(error, "The file's depth data has no size.");
  std::string limit;
  // Checked on the declared size before decoding, so an oversized picture is refused before its
  // pixels are unpacked.
  if (!check_import_pixels(w, h, 1, file.size(), &limit)) return platform::refuse(error, limit);
  // The stored orientation: the photo's EXIF orientation turns it upright.
  heif::Options options(heif_decoding_options_alloc());
  if (!options) return platform::refuse(error, "The file's depth data could not be read.");
  options->ignore_transformations = 1;
  heif_image* decoded = nullptr;
  // As stored: libheif converts no colour picture to grey, and the grey of
  // one stored as colour is its luma plane.
  const heif_error e = heif_decode_image(raw, &decoded, heif_colorspace_undefined, heif_chroma_undefined, options.get());
  // Takes ownership before the error is tested, so the early returns below free the image too.
  const heif::Image image(decoded);
  if (e.code != heif_error_Ok || !image) return platform::refuse(error, "The file's depth data could not be read.");
  // A grey picture stored as RGB (lossless pictures are) reads its green
  // plane, which holds the grey as the others do.
  const heif_colorspace space = heif_image_get_colorspace(image.get());
  // Monochrome and YCbCr both keep their grey in the Y plane. RGB is accepted below only as planar
  // 4:4:4, because interleaved layouts have no separate green plane.
  const heif_channel channel = space == heif_colorspace_RGB ? heif_channel_G : heif_channel_Y;
  if (space != heif_colorspace_monochrome && space != heif_colorspace_YCbCr &&
      (space != heif_colorspace_RGB || heif_image_get_chroma_format(image.get()) != heif_chroma_444)) {
    return platform::refuse(error, "The file's depth data could not be read.");
  }
  // The size is asked for again because the handle's width and height include the item's
  // transformations, which this decode ignores; a quarter turn would swap them.
  const int iw = heif_image_get_width(image.get(), channel);
  const int ih = heif_image_get_height(image.get(), channel);
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), channel);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), channel, &stride);
  if (iw < 1 || ih < 1) return platform::refuse(error, "The file's depth data has no size.");
  // The upper bound also keeps a sample within two bytes and the shift that computes top within
  // range.
  if (bits < 1 || bits > 16) {
    return platform::refuse(error, "The file's depth data is in a format this build does not read (" +
                                       hex8(static_cast<std::uint32_t>(bits)) + ").");
  }
  const int sample_bytes = bits > 8 ? 2 : 1;
  // The stride may include padding, but it must cover a full row or the loop below would read past
  // it.
  if (plane == nullptr || stride < iw * sample_bytes) {
    return platform::refuse(error, "The file's depth data is shorter than its size says.");
  }
  // The highest code of the bit depth: 255 for 8 bits, 1023 for 10.
  const double top = static_cast<double>((1u << bits) - 1);
  // Codes map onto [d_min, d_max] when the file gives them, else onto 0..1.
  double low = 0, span = 1;
  // A range that is empty or reversed is treated like a missing one.
  if (c.info != nullptr && c.info->has_d_min && c.info->has_d_max && c.info->d_max > c.info->d_min) {
    low = c.info->d_min;
    span = c.info->d_max - c.info->d_min;
  }
  out.rows = ih;
  out.cols = iw;
  out.samples.resize(static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih));
  for (int y = 0; y < ih; ++y) {
    const std::uint8_t* row = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    float* to = out.samples.data() + static_cast<std::size_t>(y) * iw;
    for (int x = 0; x < iw; ++x) {
      const unsigned code = sample_bytes == 2 ? platform::load_u16(row + 2 * x, true) : row[x];
      // With 10 bits, d_min 0.5 and d_max 2.5, code 512 gives 0.5 + 512 / 1023 * 2, about 1.501.
      // The cap holds codes above top at the upper end, as a two-byte sample can carry more than
      // its declared bits.
      to[x] = static_cast<float>(low + std::min(code / top, 1.0) * span);
    }
  }
  out.isDisparity = c.disparity;
  // Read from the primary image, not from the depth picture.
  out.exifOrientation = exif_orientation(primary);
  return true;
}

}  // namespace

// A recognised format other than HEIF counts as NoDepth, while a HEIF file libheif cannot open
// counts as NotAnImage. HasDepth means a candidate is listed, not that it can be decoded.
DepthProbe probe_embedded_depth(std::span<const std::uint8_t> file) {
  if (!is_heif(file)) {
    return sniff_system_format(file.first(std::min(file.size(), kSniffBytes)), "") != nullptr ? DepthProbe::NoDepth
                                                                                             : DepthProbe::NotAnImage;
  }
  Handle primary;
  const Context ctx = open_context(file, &primary);
  if (!ctx) return DepthProbe::NotAnImage;
  std::vector<Candidate> list = candidates(primary.get());
  const bool any = !list.empty();
  release(list);
  return any ? DepthProbe::HasDepth : DepthProbe::NoDepth;
}

// The sentence is cleared first, so an old one cannot pass for a failure of this call. Input that
// is not HEIF or cannot be opened also returns false with it empty.
bool read_embedded_depth(std::span<const std::uint8_t> file, EmbeddedDepth& out, std::string* error) {
  if (error != nullptr) error->clear();
  if (!is_heif(file)) return false;
  Handle primary;
  const Context ctx = open_context(file, &primary);
  if (!ctx) return false;
  std::vector<Candidate> list = candidates(primary.get());
  // Points into the list, which must therefore stay unchanged and unreleased until read_candidate
  // returns, since that also reads the candidate's info.
  const Candidate* chosen = nullptr;
  for (const Candidate& c : list) {
    if (chosen == nullptr && c.disparity) chosen = &c;
  }
  if (chosen == nullptr && !list.empty()) chosen = &list.front();
  const bool ok = chosen != nullptr && read_candidate(file, primary.get(), *chosen, out, error);
  release(list);
  return ok;
}

}  // namespace photodoc
