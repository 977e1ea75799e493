#pragma once

// Filled outlines of strokes and offsets of paths, with SVG's joins, caps and
// miter limit. The outline is the union of the band swept along each
// segment, the join wedges and the caps, so wide strokes on tight curves
// stay whole; it keeps lines where the path has lines and follows the offset
// curves with cubics. A failure gives an empty path and, when asked, a
// sentence.

#include <string>
#include <string_view>

#include "vector-engine/geometry/path_data.h"

namespace svgscene {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// "round" and "square" (exactly); anything else is butt.
LineCap line_cap(std::string_view text);
// "round" and "bevel" (exactly); anything else is miter.
LineJoin line_join(std::string_view text);

// The area a stroke of `width` paints (nonzero rule). Empty unless the width
// is positive and finite and the path has segments. A miter limit not above
// 0 means 4.
PathData stroke_outline(const PathData& path, std::string_view cap, std::string_view join, double width,
                        double miter_limit, std::string* error = nullptr);

// The path grown (distance > 0) or shrunk (< 0) by |distance| with the given
// join: a path with any Z counts as closed and is united with, or has taken
// from it, the butt-capped stroke of width 2·|distance|; an open path becomes
// that stroke's outline whatever the sign. Empty for a distance of 0 or not
// finite and for a path without segments.
PathData offset_by_stroke(const PathData& path, std::string_view join, bool even_odd, double distance,
                          double miter_limit, std::string* error = nullptr);

}  // namespace svgscene
