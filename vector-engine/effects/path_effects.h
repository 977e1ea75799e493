#pragma once

// One-path effects of the path-effect commands: jitter, corner rounding,
// trimming by length, hatch lines and stamps repeated along a path. Each
// takes path data in one coordinate system and returns new path data in the
// same one, empty when a parameter is unusable or nothing comes out.
// Distances along a path are arc lengths; contours of length 0 are passed
// over.

#include <cstdint>

#include "vector-engine/geometry/path_data.h"

namespace svgscene {

// Resamples every contour at about `segment_length` and moves each sample
// along the normal by up to ±deviation. The same seed gives the same path.
// Contours shorter than three segment lengths come back unchanged.
PathData roughen_path(const PathData& path, std::uint32_t seed, double segment_length, double deviation);

// Rounds the joins between straight segments with quadratics whose control
// point is the corner, cut back by `radius` (at most half of each segment);
// curves are kept as they are.
PathData round_path_corners(const PathData& path, double radius);

// The part of the path between the fractions `start` and `stop` of its total
// length (contours follow one another), or with `complement` the parts before
// start and after stop. Fractions are clamped to [0, 1]; empty unless
// stop > start, and for the whole path when not complemented.
PathData trim_path(const PathData& path, bool complement, double start, double stop);

// Parallel lines `spacing` apart, running in the direction of `angle` degrees
// (clockwise on screen), clipped to the path's fill by its rule: one open
// line per run inside, its ends on a 0.25-unit step along the line.
PathData hatch_path(const PathData& path, bool evenodd, double angle, double spacing);

// The stamp (centred on the origin) repeated every `advance` along each
// contour, the first at the offset that `phase` gives. Style 1 turns each
// stamp with the path's direction, 2 bends it onto the path, anything else
// only moves it.
PathData pattern_along_path(const PathData& path, const PathData& stamp, int style, bool evenodd, double advance,
                            double phase);

}  // namespace svgscene
