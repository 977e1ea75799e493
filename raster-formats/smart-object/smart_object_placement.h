#pragma once

// Smart-object placement: what a source file's bytes are, the facts a
// placement needs, the initial placement matrix, the pixels a placement
// covers, replacing an existing smart object's source, and the name of the
// working file through which a source is edited outside the application.
//
// A placement matrix {a, b, c, d, tx, ty} maps source points (x, y) to
// document points: x' = a·x + c·y + tx, y' = b·x + d·y + ty. Document
// points are document pixels × 72 / resolution.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/smart_placements.h"

namespace photodoc {

namespace smart_object {

enum Kind : std::int32_t { SVG = 0, PDF = 1, AI = 2, TIFF = 3, Image = 4 };

// The facts of a placed source.
struct SourceInfo {
  Kind kind = SVG;
  double width_pt = 0;
  double height_pt = 0;
  std::int32_t page_count = 1;
  std::string title;
  bool has_embedded_source = false;  // a PDF-based file's own source SVG was used
  std::int32_t pixel_width = 0;      // raster sources only
  std::int32_t pixel_height = 0;
  double dpi_x = 0;  // raster sources: 72 when the file records none
  double dpi_y = 0;
};

// The widest plane (the range placed rectangles must stay in is the
// engine's kMaxPlacedCoordinate).
inline constexpr std::int32_t kMaxPlaneWidth = 30720;

Kind sniff_kind(const std::vector<std::uint8_t>& bytes, std::string_view name);
// From the last '.' of the last path component, lower-cased, dot included;
// empty without one.
std::string lower_extension(std::string_view name);
bool is_raster_extension(std::string_view ext);

// Reads the facts of a source; messages begin with `name`.
bool place(const std::vector<std::uint8_t>& bytes, std::string_view name, SourceInfo& out, std::string* error);
// The same over a layer's stored bytes; a PDF-based kind stays as stored.
bool place_layer(const SmartObjectLayer& layer, SourceInfo& out, std::string* error);
// Centred and shrunk to fit a document of rows × cols pixels, never enlarged.
bool place_size(const SourceInfo& info, std::int64_t rows, std::int64_t cols, double matrix[6], double dpi);
// Replaces the layer's source (the caller records the history step);
// nothing changes on failure.
bool replace(SmartObjectLayer& layer, std::vector<std::uint8_t>&& bytes, std::string_view name, std::string_view path,
             bool refit, std::string* error, double dpi);
// "<id>-<base><ext>", the file name for editing the source outside.
std::string temp_name(const SmartObjectLayer& layer);
// The information dictionary's title of a PDF; empty when none.
std::string pdf_title(const std::vector<std::uint8_t>& bytes);

}  // namespace smart_object

bool looks_like_pdf(const std::vector<std::uint8_t>& bytes);
bool looks_like_svg(const std::vector<std::uint8_t>& bytes);
bool looks_like_tiff(const std::vector<std::uint8_t>& bytes);
bool sniff_raster_magic(const std::vector<std::uint8_t>& bytes);

// The size in points at which the layer's source is drawn (0 × 0 on failure).
bool smart_object_placement(const SmartObjectLayer& layer, std::int32_t page, double& width_pt, double& height_pt,
                            std::string* error);
// The pixel box of the layer's placement; {0, 0, 0, 0} with false when the
// size cannot be read, with true when the rectangle cannot be computed.
bool smart_object_bounds(const SmartObjectLayer& layer, std::int32_t page, IRect& out, std::string* error, double dpi);

const char* smart_object_kind_name(std::int32_t kind);
const char* smart_object_kind_extension(std::int32_t kind);

}  // namespace photodoc
