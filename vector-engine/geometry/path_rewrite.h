#pragma once

// Moving and scaling path-data text in place: the numbers change, the letters
// stay as the author wrote them (relative stays relative, H/V/S/T stay).

#include <string>
#include <string_view>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {

// Adds (dx, dy) to the absolute commands and to the first command whatever
// its case; later relative commands follow by themselves. Empty text when the
// path data cannot be read.
std::string translate_path_data(std::string_view text, double dx, double dy);

// Maps the path through m, which must be a scale about a point (b = c = 0):
// absolute coordinates as x -> a·x + e, y -> d·y + f, relative ones by a and
// d. Arcs keep the ellipse they draw, also when the scale mirrors (the sweep
// flag is inverted then) or is uneven under a rotated ellipse. Empty text when
// the path data cannot be read or m is not such a scale.
std::string scale_path_data(std::string_view text, const Mat3& m);

// The ellipse of an arc (radii and x-axis rotation in degrees) after the
// linear map {a, b, c, d}. Radii come out non-negative; *mirrored is set when
// the map reverses orientation, so the caller inverts the sweep flag.
void map_arc_ellipse(double a, double b, double c, double d, double* rx, double* ry, double* rotation,
                     bool* mirrored);

}  // namespace svgscene
