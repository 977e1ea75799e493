#pragma once

// The spray's and the eraser's brush size as the canvas shows it: the
// diameter a stored width stands for, the ring a cursor can show, and the
// ring the canvas draws itself when the cursor cannot.

#include <cairo.h>

#include <string>
#include <string_view>

#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

// Widths that are not finite or not above 0 stand for the default.
double checked_brush_width(double width);

// World units: the width when it is usable, else 10 ("spray") or 20
// ("eraser"); 0 for other tools.
double brush_diameter(std::string_view tool, double width);

// The ring's diameter in view points, or 0 when a cursor cannot show it
// (below 3 or above 124 view points, or no usable camera).
double brush_ring_cursor_points(double diameter, double viewPointsPerUnit, double backingScale);

// The cursor name of a ring of that many view points ("ring-12").
std::string brush_ring_cursor_name(double ringPoints);

// A white ring with a black one inside it, centred on a device point; a
// radius below half a device pixel draws nothing.
void draw_brush_ring(cairo_t* cr, WexoPoint centre, double radius, double backingScale);

}  // namespace skiabridge
