#pragma once

// The measures of the dialog kit's layout pieces, in points, top-left origin.

#include <optional>
#include <utility>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"

// Width of the strut that makes a dialog body at least `width` wide with
// `padding` on each side; none without a width, never negative.
namespace brenlow {

std::optional<double> dialogBodyStrutWidth(std::optional<double> width, double padding);

// The size a child shown at `scale` about its centre takes: `scale` times
// the larger of `nominal` and the child's own answer, in each dimension.
WexoSize scaledFitSize(double scale, WexoSize nominal, WexoSize childAnswer);
// The unscaled size the child is offered and centred at.
WexoSize scaledFitChildSize(WexoSize nominal, WexoSize childAnswer);

// The outline of a classic group box of size (w, h), half a point inside:
// the top edge (two pieces around `topGap`, lo…hi from the left, when
// given), then one open figure down the right, along the bottom and up the
// left. Each polyline is a list of points.
std::vector<std::vector<skiabridge::WexoPoint>> classicGroupBoxPolylines(double w, double h,
                                                             std::optional<std::pair<double, double>> topGap);

// Segments 1 point apart: width × n + max(0, n − 1).
double classicSegmentedWidth(int segments, double segmentWidth);

}  // namespace brenlow
