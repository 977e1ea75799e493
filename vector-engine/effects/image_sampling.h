#pragma once

// The pixels behind image elements, for Object Mosaic and the like: the
// picture an element refers to decoded into 8-bit RGBA, the last few kept
// in a small process-wide cache, the mapping between its pixels and
// document coordinates, and mean colours inside an outline.
//
// References are followed only to data: URIs (Base64) and to regular files
// that the document's own reference rules allow, relative ones against the
// document's folder (`base_folder`; empty: none). Files are read within
// the renderer's size limits.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// Straight-alpha RGBA, rows from the top, width × 4 bytes a row. Immutable
// once made; shared between the cache and callers.
struct Bitmap {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
using BitmapRef = std::shared_ptr<const Bitmap>;

struct ColorSample {
  bool ok = false;
  std::int32_t r = 0, g = 0, b = 0;
  double alpha = 0;          // 0..1
  std::int64_t samples = 0;  // pixels that contributed
};

struct ImageSize {
  bool ok = false;
  std::int32_t width = 0, height = 0;
};

struct ImageMapping {
  bool ok = false;
  Mat3 to_document;  // pixel column and row to document coordinates
  Mat3 to_pixel;     // its inverse
};

// Kept at most in the cache.
inline constexpr std::size_t kImageBitmapCacheSize = 6;

BitmapRef decode_image_href(std::string_view href, const std::string& base_folder);

// Through the cache, keyed by node id and reference; an element without a
// node id is decoded each time. Decoding runs outside the cache's lock.
BitmapRef image_bitmap(const Node& element, const std::string& base_folder);

// The rest are not ok unless `element` is an "image" element with a
// picture.
ImageSize image_pixel_size(const Node& element, const std::string& base_folder);
ColorSample image_pixel_at(const Node& element, std::int32_t column, std::int32_t row, const std::string& base_folder);
ColorSample bitmap_pixel(const Bitmap& bitmap, std::int64_t column, std::int64_t row);

// Follows x, y, width, height, preserveAspectRatio and the element's
// transforms up to `root`.
ImageMapping image_pixel_mapping(const Node& root, const Node& element, const std::string& base_folder);

// The alpha-weighted mean inside `path` (document coordinates), sampled on
// about `samples` × `samples` pixels (32 when below 1); with no sample
// inside, the pixel under the centre of the path's box.
ColorSample average_image_color(const Node& root, const Node& element, const PathData& path, bool even_odd,
                                std::int32_t samples, const std::string& base_folder);
// The same over a bitmap and mapping already at hand: for callers that
// sample one picture many times.
ColorSample average_bitmap_color(const Bitmap& bitmap, const ImageMapping& mapping, const PathData& path,
                                 bool even_odd, std::int32_t samples);

}  // namespace svgscene
