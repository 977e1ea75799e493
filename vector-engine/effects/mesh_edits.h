#pragma once

// The document side of mesh gradients: painting the selection with a new
// mesh, reading a mesh back as rows, columns and corner colours, recolouring
// one corner, and the overlay markup that lets the canvas show mesh-painted
// shapes. Main thread only; each edit is one undo step.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/effects/mesh_building.h"
#include "vector-engine/effects/paint_target.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct MeshInfo {
  bool ok = false;
  PaintTarget target = PaintTarget::fill;
  std::string type = "bilinear";
  bool bbox_units = false;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<std::vector<MeshCorner>> corners;  // (rows + 1) × (cols + 1)
};

struct MeshApplyResult {
  bool ok = false;
  std::uint64_t mesh = 0;  // node id of the inserted meshgradient
  std::string id;
  std::string error;  // "empty selection", "no element" or "no bbox"
};

// Builds a mesh over the first element's box, puts it at the end of the
// document's defs with id `mesh_id` (a fresh id from an IdAllocator) and
// paints every selected element with it.
MeshApplyResult apply_mesh(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                           const MeshSpec& spec, const std::string& mesh_id);

MeshInfo mesh_of(const Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target);

// Sets the colour (and, when given, the opacity clamped to 0..1) of the stop
// that carries corner (row, col); false, changing nothing, when none does.
bool set_mesh_corner(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target, std::int32_t row,
                     std::int32_t col, std::string_view color, std::optional<double> opacity);

// An image reference (such as embed_png_data_uri) for a mesh over a box;
// empty when there is none.
using MeshImageProvider = std::function<std::string(const Node& mesh, const Rect& box)>;

// A JSON object from shape id to overlay markup (a group holding the mesh
// image clipped by the shape) for every shape painted with a mesh.
std::string mesh_previews_markup(const Node& root, const MeshImageProvider& provider);

}  // namespace svgscene
