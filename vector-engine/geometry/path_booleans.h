#pragma once

// Unite, minus front, intersect and exclude of two paths, each filled by its
// own rule. Results keep the operands' curves and lines; arcs and quadratic
// curves come back as cubics. A failure gives an empty path and, when asked,
// a sentence.

#include <functional>
#include <string>

#include "vector-engine/geometry/path_data.h"

namespace svgscene {

// Pathfinder operation codes.
enum class BooleanOp : int { unite = 0, minus_front = 1, intersect = 2, exclude = 3 };

// `op` 1 is a minus b, 2 their intersection, 3 their exclusion; 0 and every
// other code unite them.
PathData path_boolean(const PathData& a, const PathData& b, int op, bool a_even_odd, bool b_even_odd,
                      std::string* error = nullptr);

// Whether path_boolean(a, b, intersect, …) would give anything, without
// building it. False as well when the paths cannot be combined.
bool paths_overlap(const PathData& a, const PathData& b, bool a_even_odd, bool b_even_odd,
                   std::string* error = nullptr);

// a minus b into `out` when their fills share area: what paths_overlap and
// then path_boolean(a, b, minus_front, …) decide and give, with the paths read
// once. `surely_meet`, given the flattening tolerance, may vouch that the fills
// share area, which spares the overlap test. False, `out` empty, when they do
// not meet or cannot be combined.
bool subtract_when_overlapping(const PathData& a, const PathData& b, bool a_even_odd, bool b_even_odd,
                               const std::function<bool(double tolerance)>& surely_meet, PathData* out);

}  // namespace svgscene
