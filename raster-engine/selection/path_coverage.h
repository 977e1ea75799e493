#pragma once

// SVG path data of the document's paths rasterised into coverage planes for
// Path to Selection, Fill Path and Stroke Path. Paths are in document pixels
// (no transform) and fill with the non-zero rule. A coverage plane is
// rows × cols, 0 outside, 255 inside, between on anti-aliased edges.

#include <cstdint>
#include <string_view>

#include "raster-engine/document/plane8.h"
#include "vector-engine/geometry/path_data.h"

namespace photodoc {

// How `rasterize_path` paints: opaque, filled or stroked with round caps and
// joins (`width` in document pixels).
struct PathPaint {
  bool anti_alias = true;
  bool stroke = false;
  double width = 1;
};

// The widest coverage plane made.
constexpr std::int32_t kMaxCoverageColumns = 30720;

// False for empty or unreadable text, an empty path, bad sizes or no memory;
// `out` is replaced only on success.
bool path_coverage(std::string_view path_data, std::int32_t rows, std::int32_t cols, bool anti_alias,
                   Plane8* out);
// Strokes `width` wide, at least 1.
bool stroke_path_coverage(std::string_view path_data, std::int32_t rows, std::int32_t cols, bool anti_alias,
                          Plane8* out, double width);
bool rasterize_path(const svgscene::PathData& path, std::int32_t rows, std::int32_t cols, const PathPaint& paint,
                    Plane8* out);

// True when the text parses into a non-empty path; `out` is left empty otherwise.
bool path_from_path_data(std::string_view path_data, svgscene::PathData* out);

}  // namespace photodoc
