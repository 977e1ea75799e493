#pragma once

// Object Mosaic: a placed image becomes a grid of filled rectangles, one per
// tile, gathered in a group that takes the image's place in the stacking
// order. The colours come from the caller, which samples the image.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct MosaicOptions {
  std::int32_t tiles_wide = 0;  // clamped to 1..100
  std::int32_t tiles_high = 0;
  double spacing_x = 0;  // not a positive finite number: 0
  double spacing_y = 0;
  bool delete_raster = false;
};

struct MosaicResult {
  bool ok = false;
  std::uint64_t group = 0;
  std::vector<std::uint64_t> ids;  // the group, then the tiles in creation order
  std::int32_t tiles = 0;
  bool raster_deleted = false;
};

// The image's rectangle in its own coordinates; empty unless width and
// height are positive and x, y, width and height finite.
Rect mosaic_target(const Node& image);

// An "image" element with a reference and a usable rectangle.
bool mosaic_size(const Scene& scene, std::uint64_t id);

// `colours` holds one fill per tile in row-major order (the clamped count
// exactly); an empty entry leaves a hole. The group gets an "id" from
// `next_id` when there is one, and the image's transform.
MosaicResult object_mosaic(Scene& scene, std::uint64_t image, const MosaicOptions& options,
                           const std::vector<std::string>& colours, const std::function<std::string()>& next_id);

}  // namespace svgscene
