#pragma once

// What the stroke-outlining commands need to know of one element: the
// effective text of a presentation property in one normal form, its
// geometry as straight-line contours when it has no curves, and whether
// Outline Stroke can work on it. All only read the node.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// One straight-line contour; a closed one is given without a repeated
// closing point.
struct PolyContour {
  std::vector<Point> points;
  bool closed = false;
};

// The style declaration, else the attribute, else the default (written as
// it stands: "#000000"
// fill, "none" stroke, "1" stroke-width and opacity, "normal"
// mix-blend-mode), trimmed. A stroke-width or opacity that starts with a
// number is written in its shortest form; a fill or stroke in lower-case hex
// or rgb()/rgba() form becomes "rgb(r, g, b)" / "rgba(r, g, b, a)".
std::string presentation_value(const Node& node, std::string_view property);

// The contours of a line, polyline, polygon, sharp rect, or path of move,
// line and close commands only, in the parent's coordinates (the element's
// own transform applied); none for any other element or for curves.
std::optional<std::vector<PolyContour>> polyline_contours(const Node& node);
// The same with lengths in units and percentages of the element's viewport.
std::optional<std::vector<PolyContour>> polyline_contours(const Node& node, const LengthFrame& frame);

// A plain stroke (not a paint server, not dashed) of positive width on an
// element with straight-line contours.
bool can_outline_stroke(const Node& node);

// Whether the dash list of "stroke-dasharray" draws dashes: at least one
// number, none negative, their sum positive.
bool has_dashed_stroke(const Node& node);

}  // namespace svgscene
