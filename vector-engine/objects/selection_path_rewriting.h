#pragma once

// The shared engine of the distort commands: every drawable shape of a
// selection (groups and links entered) has its outline handed to a rewrite
// function and written back in one undo step. Basic shapes become paths that
// keep every attribute but their geometry; transforms are neither applied
// nor changed, so each outline is rewritten in its own user space.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct DistortResult {
  bool ok = false;              // the transaction was committed
  std::int32_t changed = 0;     // outlines rewritten or shapes replaced by a path
  std::int32_t skipped = 0;     // collected elements without geometry or rewrite
  std::vector<std::uint64_t> selection;  // after the command, in document order; only when ok
};

// An empty result from `rewrite` leaves that element alone. It runs on the
// worker pool, several outlines at once, before the document is edited: it
// must not touch the scene.
using PathRewrite = std::function<PathData(const PathData&)>;

// Ids of the path, rect, circle, ellipse, line, polyline and polygon elements
// at and below `node`, entering "g" and "a" only.
void collect_distort_targets(const Node& node, std::vector<std::uint64_t>& out);

// A shape reached twice (a group and its member both selected) is rewritten
// once. Nothing changed: no undo step and ok false.
DistortResult rewrite_selection_paths(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                      const PathRewrite& rewrite);

}  // namespace svgscene
