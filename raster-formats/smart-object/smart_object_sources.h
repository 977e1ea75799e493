#pragma once

// The readers beneath smart-object placement and rendering: the content
// hash of source bytes, the decoder of raster sources with its small
// process-wide cache, the source SVG that PDF-based files of the vector
// editor carry, the removal of the vector editor's guides layer, and SVG
// text loaded with the size at which it is placed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/scene/svg_reader.h"

namespace photodoc::smart_object {

// A raster source decoded once: premultiplied ARGB32 pixels in sRGB, shared
// with the cache (a holder keeps them alive after eviction).
struct DecodedImage {
  std::uint64_t key = 0;  // content hash of the bytes
  svgscene::ImageRef image;
  std::int32_t pixel_width = 0;
  std::int32_t pixel_height = 0;
  double dpi_x = 72;  // 72 when the file records none
  double dpi_y = 72;
};

// Decoded images the cache keeps, most recently used first.
inline constexpr std::size_t kDecodedImageCacheSize = 4;
inline constexpr std::int32_t kMaxSourceWidth = 30720;
inline constexpr std::int32_t kMaxSourceHeight = 32767;

// SVG text parsed and sized. Holds pointers into its own document: moved,
// never copied.
struct SvgSource {
  SvgSource() = default;
  SvgSource(SvgSource&&) = default;
  SvgSource& operator=(SvgSource&&) = default;
  SvgSource(const SvgSource&) = delete;
  SvgSource& operator=(const SvgSource&) = delete;

  svgscene::Document document;
  const svgscene::Node* root = nullptr;  // the first svg element, pre-order
  bool has_viewbox = false;
  double viewbox_x = 0, viewbox_y = 0, viewbox_width = 0, viewbox_height = 0;
  double width_pt = 0, height_pt = 0;  // placed size in points
  // The viewBox fitted into the placed size, centred and uniform.
  double scale = 1, offset_x = 0, offset_y = 0;
  svgscene::Rect bounds;  // drawn area in the SVG's user space
  std::string title;
};

// 64-bit FNV-1a; 0 for no bytes, never 0 for some (0 and 1 give 1).
std::uint64_t content_hash(const std::uint8_t* data, std::size_t length);
inline std::uint64_t content_hash(const std::vector<std::uint8_t>& bytes) {
  return content_hash(bytes.data(), bytes.size());
}

// When `error` is given it becomes name + ": " + message.
void set_decode_error(std::string* error, std::string_view name, std::string_view message);

// Pixels and resolution of a raster source, through the cache. A cache hit
// compares the bytes it was decoded from, not only their hash. Failures
// leave `out` and the cache unchanged.
bool decode_raster(const std::vector<std::uint8_t>& bytes, std::string_view name, DecodedImage& out,
                   std::string* error);
// The first image of bytes placed as pixels (not cached), premultiplied
// ARGB32 in sRGB, and the horizontal resolution the file records when it
// lies above 1 and below 100000 (else 72). Messages without a name prefix.
bool decode_placed_image(const std::vector<std::uint8_t>& bytes, std::string_view name, svgscene::ImageRef& image,
                         double& dpi, std::string* error);
// Drops the entry with that key, if any.
void forget_decoded(std::uint64_t key);
// How many decoded images are cached now.
std::size_t decoded_cache_count();

// The source SVG a PDF-based file of the vector editor carries between its
// marker lines, base64-decoded; `out` is cleared first. Fails silently.
bool embedded_source_svg(const std::vector<std::uint8_t>& bytes, std::string& out);

// The text without the vector editor's guides layer (the element whose id
// is "wexo_guides_layer", with everything inside it); unchanged when none.
std::string strip_guides_layer(const std::string& svg);

// Parses and sizes; `out` must be fresh. Fails only without an svg element.
bool load_svg_source(const std::string& svg, SvgSource& out, std::string* error);

// A CSS length in points (a CSS pixel counts as a point); -1 when absent
// or unusable (percentages, font- and viewport-relative units). Locale-free.
double svg_length_pt(std::string_view value);

// Grows `acc` by the drawn extent of `node` and its subtree under `parent`.
void content_bounds(const svgscene::Node& document, const svgscene::Node& node, const svgscene::Mat3& parent,
                    svgscene::Rect& acc);

}  // namespace photodoc::smart_object
