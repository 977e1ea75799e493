#pragma once

// The recursive least-squares cubic fitter behind freehand drawing, polyline
// smoothing and path refitting: chord-length parameters, handle lengths along
// fixed end tangents, Newton reparameterisation, and a split at the sample of
// largest error with a centre tangent. Recursion stops at depth 95, where the
// rest of a range becomes straight cubics.

#include <string>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

// A point of the fitted chain with its handles as offsets from the point:
// `in` towards the control point before it, `out` towards the one after it.
struct CurveKnot {
  Point point;
  Point in;
  Point out;
};

// The state of one fit. Segment k of the chain runs from knots[k].point with
// controls knots[k].point + knots[k].out and knots[k + 1].point +
// knots[k + 1].in to knots[k + 1].point.
struct CurveFitContext {
  // Below first_pass_factor × tolerance the first pass is refined rather than
  // split; a factor not above 0 means max(tolerance, tolerance²).
  double first_pass_factor = -1;
  const std::vector<Point>* points = nullptr;  // the caller's, for the fit's duration
  std::vector<CurveKnot> knots;
  double max_error = 0;  // largest squared error of an accepted piece
  int max_passes = 5;     // reparameterisation passes before a range is split
};

// Fits points first..last of the context's list and appends their knots; the
// chain's last knot must already sit on point `first`. The start tangent
// points from point first into the curve, the end tangent from point last
// back into it. `tolerance` is compared with squared distances. Depth is 0
// on the outer call.
void fit_cubic_range(CurveFitContext& context, int first, int last, int depth, double tolerance,
                     Point start_tangent, Point end_tangent);

// The cubics of the chain built so far, one per pair of neighbouring knots.
std::vector<Cubic> chain_segments(const CurveFitContext& context);

// Cubics for a sampled stroke within `tolerance` (compared with squared
// distances; not above 0 means 1e-9). Samples equal to the one kept before
// them are ignored; fewer than two distinct samples give none.
std::vector<Cubic> fit_bezier_curves(const std::vector<Point>& points, double tolerance);

// The same fit as path data: "M" x,y then " C" x1,y1 x2,y2 x,y per cubic,
// numbers by format_coord; empty when the fit has no cubics.
std::string fit_stroke_path(const std::vector<Point>& points, double tolerance);

}  // namespace svgscene
