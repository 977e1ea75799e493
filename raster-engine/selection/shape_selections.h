#pragma once

// Rectangles, ellipses and closed polygons (the lasso) turned into
// canonical selections cut to the canvas, anti-aliased on request (the
// ellipse and polygon: four sample rows a pixel row, each span adding its
// exact overlap) and feathered when the radius quantises to a tenth or
// more. Points are (x = column, y = row) with whole numbers on pixel edges.
// A failure leaves the empty selection and a sentence in `error`; an empty
// result without a sentence is a shape that selects nothing.

#include <string>
#include <utility>
#include <vector>

#include "raster-engine/document/selection.h"

namespace photodoc {

using SelectionPoint = std::pair<float, float>;  // x, y

Selection rect_selection(const IRect& rect, const IRect& canvas, std::string* error, float feather);
Selection ellipse_selection(const IRect& bounds, const IRect& canvas, bool anti_alias, std::string* error,
                            float feather);
// Non-zero winding; fewer than three points or a coordinate that is not
// finite select nothing.
Selection polygon_selection(const std::vector<SelectionPoint>& points, const IRect& canvas, bool anti_alias,
                            std::string* error, float feather);

}  // namespace photodoc
