#pragma once

// The engine's matrices and paths in Cairo's terms. Cairo has no quadratic
// or arc segments: quadratics are raised to cubics and arcs become cubics of
// at most 90 degrees each. All functions are pure.

#include <cairo.h>

#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {

// {xx, yx, xy, yy, x0, y0} = {a, b, c, d, e, f}.
cairo_matrix_t to_cairo_matrix(const Mat3& m);

// A path held as Cairo path data with its fill rule, ready for
// cairo_append_path(cr, &path.view()).
struct CairoPath {
  std::vector<cairo_path_data_t> data;
  cairo_fill_rule_t fill = CAIRO_FILL_RULE_WINDING;

  cairo_path_t view() const;
};

CairoPath to_cairo_path(const PathData& path, cairo_fill_rule_t fill);

// Appends the segments to the context's current path without building a
// copy; the caller sets the fill rule. For drawing on every redraw.
void append_cairo_path(cairo_t* cr, const PathData& path);

}  // namespace svgscene
