#pragma once

// Make and Release compound path. Make joins the outlines of the selected
// elements into one even-odd path where the bottom one was, in that
// element's parent's coordinates; Release splits a path into one path per
// subpath. One undo step each; every failure comes before anything changes.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace svgscene {

struct CompoundResult {
  bool ok = false;
  std::uint64_t node_id = 0;  // the new path
  std::string error;          // when not ok
};

// Also the record of Release mask.
struct ReleaseResult {
  bool ok = false;
  std::vector<std::uint64_t> node_ids;  // the released elements, bottom first
  std::string error;
};

// `new_id` is the new path's "id". Elements without an outline (groups,
// text, images) stay where they are.
CompoundResult compound_make(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view new_id);

// `id_pool` gives the "id" of each new path in turn; a path with more
// subpaths than the pool holds is refused.
ReleaseResult compound_release(Scene& scene, std::uint64_t id, const std::vector<std::string>& id_pool);

}  // namespace svgscene
