#pragma once

// Crop marks: eight short black lines at the corners of a rectangle, kept in
// one group marked "data-wexo-crop-marks". Making marks replaces the first
// such group of the document; releasing removes it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct CropMarksResult {
  bool ok = false;
  std::uint64_t group = 0;
  std::int32_t lines = 0;  // 8 on success
  bool replaced = false;   // an earlier group was removed
  std::vector<std::uint64_t> ids;  // the group, then the lines
};

bool is_crop_marks_group(const Node& node);
// The node itself, then its children depth first: the first crop-marks group.
const Node* find_crop_marks_group(const Node& node);
// True when the node with `id` lies at or below a crop-marks group.
bool in_crop_marks(const Node& subtree, std::uint64_t id, bool inside = false);
Node make_crop_marks_group(const std::string& id);

// The first crop-marks group in pre-order, or 0.
std::uint64_t crop_marks_caps(const Scene& scene);
// The ids, in their order, that are neither a crop-marks group nor inside one;
// ids not in the tree stay.
std::vector<std::uint64_t> crop_marks_find(const Scene& scene, const std::vector<std::uint64_t>& ids);
// Marks around `bounds` at the end of the topmost layer (else of the svg
// root), in that element's coordinates. The selection is left as it was.
CropMarksResult crop_marks_make(Scene& scene, const Rect& bounds, const std::function<std::string()>& next_id);
bool crop_marks_release(Scene& scene);

}  // namespace svgscene
