#pragma once

// New `meshgradient` elements from a description: a grid of straight-edged
// patches over a box, with corner colours given or derived from a base
// colour. The result is what mesh_gradients.h reads.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// One corner's colour text and opacity (1 is opaque).
struct MeshStopColor {
  std::string color;
  double opacity = 1;
};
// The editing commands call a corner a MeshCorner.
using MeshCorner = MeshStopColor;

struct MeshSpec {
  std::int32_t rows = 1;  // clamped to 1..20
  std::int32_t cols = 1;
  // Corner colours row by row, (rows + 1) × (cols + 1) when given.
  std::vector<std::vector<MeshStopColor>> colors;
  std::string base_color;
  std::string type;  // "bicubic", else bilinear
  bool bbox_units = false;
};

// The element, owned by the caller, without an id.
Node make_mesh_gradient(const MeshSpec& spec, const Rect& box);

// (R + 1) rows of (C + 1) corner colours for the clamped grid.
std::vector<std::vector<MeshStopColor>> mesh_corner_colors(const MeshSpec& spec);

// The colour text mesh stops store: "#rrggbb" in lower case for hexadecimal
// and rgb() texts, "#000000" for an empty one, anything else trimmed.
std::string normalize_mesh_color(std::string_view text);

}  // namespace svgscene
