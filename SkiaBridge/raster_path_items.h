#pragma once

// The items of a raster document's paths scene as the canvas sees them: the
// direct element children of the scene's svg root. Raster paths are `path`
// items carrying "id", "d" (document pixels) and "data-bq-kind". Main thread.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "raster-engine/document/divuz_document.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

// The vector mask of a layer that is hidden, or lies in a hidden group: the
// item's kind names an existing layer whose vector mask is this item's id.
bool is_hidden_vector_mask(const photodoc::DivuzDocument& document, const svgscene::Node& item);

// Four view points in document pixels: 4 · backing / k, k the camera's scale
// (the length of its first column; 0 or less counts as 1).
double raster_path_tolerance(double backing, const cairo_matrix_t& camera);

// Inside the non-zero fill of `d`, or within `tolerance` of its outline (butt
// caps, miter joins). Unreadable or empty data is never hit.
bool raster_path_hit(std::string_view d, double x, double y, double tolerance);

// The "id" of the topmost (last) raster path under the point, hidden vector
// masks skipped; "" when none.
std::string raster_path_id_at(const svgscene::Scene& scene, const photodoc::DivuzDocument& document, double x,
                              double y, double tolerance);

}  // namespace skiabridge
