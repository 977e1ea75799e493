#pragma once

// The outline of a basic shape as the path-data text that commands write into
// new "d" attributes: "M", "L", "C", "A" and "Z" with no blank around a
// command letter, "," inside a point and one blank between the points of a
// curve. Coordinates are the element's own (its transform not applied) and
// are written in the shortest text that reads back exactly.

#include <string>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// A path's own "d" as stored; the closed outline of a rect, circle, ellipse,
// polyline (left open) or polygon; empty for a line, an empty shape and any
// other element. Lengths are read as plain leading numbers.
std::string shape_to_path_data(const Node& node);
// The same with lengths in units and percentages of the element's viewport
// (LengthFrame), as they are drawn: the form commands write into documents.
std::string shape_to_path_data(const Node& node, const LengthFrame& frame);

// As shape_to_path_data, with a line of two distinct ends as an open path.
std::string outline_path_data(const Node& node);
std::string outline_path_data(const Node& node, const LengthFrame& frame);

// Printed with three decimals, read back, then written in the shortest form:
// 44.4771525 gives 44.477, -0.0001 gives 0.
std::string format_path_number3(double value);

// "x,y", each coordinate as format_path_number3.
std::string point_text(Point point);

// The path in the same compact form (arcs kept), every number in the
// shortest exact text.
std::string path_data_text(const PathData& path);

}  // namespace svgscene
