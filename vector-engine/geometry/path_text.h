#pragma once

// Reading and writing the geometry texts of SVG: path data, transform lists
// and point lists. Whitespace is space, tab, line feed, form feed and carriage
// return; a separator is whitespace with at most one comma.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {

// Skips separators, then reads one number (sign, digits, point, exponent; an
// exponent without digits is left unread). On success advances `position` past
// the number; on failure leaves it after the separators.
bool read_number(std::string_view text, std::size_t& position, double* out);

// Absolute segments with relative, shorthand and implicit commands resolved.
// Stops at the first error with `ok` false, keeping the segments read before;
// data that does not begin with a moveto is an error at once.
PathData parse_path_data(std::string_view text);

// "M x y L x y Q ... C ... A rx ry rot large sweep x y Z", numbers with the six
// significant digits of "%.6g" in plain decimals.
std::string write_path_data(const PathData& path);
// The same form with format_coord numbers: the path data that geometry
// commands write into documents.
std::string write_path_data_coords(const PathData& path);

// The product of the list's items, applied right to left; unusable items are
// skipped and an item without "(" ends the list.
Mat3 parse_transform(std::string_view text);

// Numbers read in pairs; a final unpaired number is dropped.
std::vector<Point> parse_points(std::string_view text);

}  // namespace svgscene
