#pragma once

// Make and Release mask. Make clips the selected elements by the topmost of
// them: the others gather in a new group where the bottom one was, the
// topmost moves into a new clipPath at the end of the document's defs, and
// the group names it in "clip-path" and "data-wexo-mask". Release brings the
// clip shape and the group's children back into the group's parent. Both
// keep what they move looking as before; one undo step each; every failure
// comes before anything changes. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/objects/compound_paths.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct MaskResult {
  bool ok = false;
  std::uint64_t group_node_id = 0;
  std::uint64_t clip_path_node_id = 0;
  std::string error;  // when not ok
};

// The first "defs" child of the document's root element, if any.
std::optional<std::uint64_t> find_defs(const Scene& scene);

MaskResult clip_make(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view group_id,
                     std::string_view clip_id);

// `group` is the masked group's node id. A "clip-path" naming no clipPath
// still releases the group's own children.
ReleaseResult clip_release(Scene& scene, std::uint64_t group);

}  // namespace svgscene
