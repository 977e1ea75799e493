#pragma once

// The selection commands of the path-effect dialogs, one undo step each:
// Roughen and Trim Path rewrite the selected shapes in place; Hatch Fill and
// Pattern Along Path add a new path above each shape and select the new
// paths. Parameters a command refuses give the zero result and change
// nothing. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/commands/path_edit_drivers.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// 0 dot, 1 square, 2 triangle, 3 dash.
using PatternStamp = int;
// 0 keep upright, 1 follow the path's direction, 2 bend onto the path.
using StampStyle = int;

// The stamp of `size` centred on the origin; any unknown stamp is the dot.
PathData stamp_path(PatternStamp stamp, double size);

// Trimmed and lowered: not empty, not "none", not "transparent".
bool is_visible_paint(std::string_view value);
// The element's own `first` paint when visible, else its own `second`, else
// "#000000"; inline style declarations count as the element's own.
std::string visible_paint(const Node& element, std::string_view first, std::string_view second);

// The most points Roughen would give one shape of the selection at this
// segment length: each contour's length over the segment length, summed.
// Infinite for a segment length not above 0.
double roughen_point_count(const Scene& scene, const std::vector<std::uint64_t>& ids, double segment_length);

// The longest outline of one shape of the selection, all its contours
// together; what bounds how many hatch lines or stamps a shape gets.
double longest_outline(const Scene& scene, const std::vector<std::uint64_t>& ids);

PathEditResult roughen_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& id_source,
                                 double segment_length, double deviation, std::uint32_t seed);

// start and stop are fractions of each shape's length.
PathEditResult trim_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& id_source,
                              double start, double stop, bool complement);

PathEditResult hatch_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& id_source,
                               double angle, double spacing, double line_width);

// spacing is the advance from one stamp to the next, phase the offset of the
// first.
PathEditResult pattern_along_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                       const IdSource& id_source, PatternStamp stamp, double size, double spacing,
                                       double phase, StampStyle style);

}  // namespace svgscene
