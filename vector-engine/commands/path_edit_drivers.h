#pragma once

// What the geometry commands of the path-effect dialogs share: the shapes a
// selection stands for, the element's own presentation values, and two
// drivers that run a geometry callable over those shapes as one undo step.
// The replacing driver rewrites each shape in place (in its own coordinates);
// the adding driver inserts a new path above each shape (in the parent's
// coordinates) and leaves the shape alone. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

struct PathEditResult {
  bool ok = false;       // something was written and committed
  std::int32_t changed = 0;  // elements rewritten or paths created
  std::int32_t skipped = 0;  // elements that produced nothing
  std::vector<std::uint64_t> ids;  // what the editor selects afterwards
};

// The element's path data and the element; empty when there is nothing to
// write.
using PathGeometry = std::function<PathData(const PathData&, const Node&)>;
// The attributes of a derived path after "d" and "id", from its source.
using DerivedAttributes = std::function<std::vector<std::pair<std::string, std::string>>(const Node&)>;

// Appends the node id of a path, rect, circle, ellipse, line, polyline or
// polygon element; descends into g and a elements in child order; anything
// else adds nothing.
void collect_shape_elements(const Node& node, std::vector<std::uint64_t>& out_ids);

// The shapes of a selection in document order, each once (a group and its
// child both selected give the child once).
std::vector<std::uint64_t> geometry_targets(const Scene& scene, const std::vector<std::uint64_t>& ids);

// x, y, width, height, rx, ry, cx, cy, r, x1, y1, x2, y2, points, d and
// data-wexo-nid: what a shape loses when it becomes a path.
bool is_shape_geometry_attr(std::string_view local_name);

// A presentation property as the element states it itself: its inline style
// declaration, else its attribute; empty when neither is set. What the
// element inherits is not seen.
std::string own_presentation_value(const Node& element, std::string_view name);

// The element's own fill-rule, trimmed and lowered, is "evenodd".
bool is_evenodd(const Node& element);

// The shape's geometry: a path's own "d", else the shape's outline; in the
// element's own coordinates.
PathData element_geometry(const Scene& scene, const Node& element);

// The element replaced by a "path" with its attributes in order, minus the
// shape-geometry ones, followed by "d"; the new node id, or 0 when the
// element has no parent.
std::uint64_t replace_with_path(Scene& scene, Transaction& tx, const Node& element, const std::string& d);

PathEditResult replace_path_geometry(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                     const PathGeometry& geometry);

PathEditResult add_derived_paths(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                 const PathGeometry& geometry, const DerivedAttributes& attributes,
                                 const IdSource& id_source);

}  // namespace svgscene
