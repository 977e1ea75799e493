#pragma once

// A smart object turned into pixels at a resolution: its vector source as
// SVG text (stored SVG, the source SVG a PDF-based file carries, or a PDF
// page converted once and remembered), drawn under the layer's placement
// into a surface clipped to a requested rectangle, handed out as colour and
// alpha planes or as RGBA bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/smart-object/smart_object_placement.h"
#include "vector-engine/render/image_codecs.h"

namespace photodoc {

namespace smart_object {

// Converted PDF pages the cache keeps, most recently used first.
inline constexpr std::size_t kPdfPageCacheSize = 8;

// Premultiplied ARGB32 pixels exactly as large as `bounds` (document
// pixels); no surface when nothing was drawn.
struct Rendered {
  svgscene::ImageRef surface;
  IRect bounds;
  // The surface's pixels (4 × width bytes a row), owned here so that they
  // can be handed on without a copy once the surface is released.
  std::vector<std::uint8_t> pixels;
};

// The SVG text of the layer's source for a 0-based page (clamped).
bool vector_source(const SmartObjectLayer& layer, std::int32_t page, std::string& svg, SourceInfo* info,
                   std::string* error);
// Stores a converted page under the bytes it came from.
void remember_pdf_svg(const std::vector<std::uint8_t>& bytes, std::int32_t page, const std::string& svg);
// How many converted pages are cached now.
std::size_t pdf_cache_count();

// Renders the layer's source under its placement, inside `clip` when that is
// not empty.
bool render(const SmartObjectLayer& layer, std::int32_t page, const IRect& clip, Rendered& out, std::string* error,
            double dpi);
// Rows of 4 × width R, G, B, A bytes.
bool read_pixels(const Rendered& rendered, bool premultiplied, std::vector<std::uint8_t>& out);

// The text before the last '/'; "/" for a root file, "." without a folder.
std::string dir_name(std::string_view path);

}  // namespace smart_object

// Straight red, green and blue planes and an alpha plane of the rendered
// rectangle; true with nothing when nothing is drawn.
bool rasterize_smart_object(const SmartObjectLayer& layer, std::int32_t page, const IRect& clip,
                            std::vector<Plane8>& colour, Plane8& alpha, IRect& out_bounds, std::string* error,
                            double dpi);
// The same as RGBA bytes, premultiplied or straight.
bool smart_object_thumbnail(const SmartObjectLayer& layer, std::int32_t page, const IRect& clip,
                            std::vector<std::uint8_t>& rgba, IRect& out_bounds, std::string* error, bool premultiplied,
                            double dpi);

}  // namespace photodoc
