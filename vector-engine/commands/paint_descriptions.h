#pragma once

// JSON descriptions of the paint server behind an element's fill or stroke,
// for the selection record: a gradient's kind, units, geometry and stops, or
// the kind of tile a pattern draws with its colour and background. Numbers
// are written by format_number_fixed, strings by write_json_string. Only
// reads the tree.

#include <functional>
#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// The element whose "id" attribute is the text, or null.
using ElementById = std::function<const Node*(std::string_view id)>;

// format_6dp ("12.5", "-45", "0" for 1e-7), with "0" for values that are
// not finite: the numbers of the palettes' JSON records, never in exponent
// form.
std::string format_number_fixed(double value);

// A quoted JSON string: '"' and '\' escaped, line feed, carriage return and
// tab as \n, \r, \t, other bytes below 0x20 as \u00XX; all else unchanged.
void write_json_string(std::string& out, std::string_view text);

// Describes the gradient or pattern that the property ("fill" or "stroke")
// names by url(#id). False, writing nothing, for a colour, "none", or a
// reference to anything else or to nothing.
bool write_paint_json(std::string& out, const ElementById& by_id, const Node& element, std::string_view property);

// `gradient` is a linearGradient or radialGradient; the painted element's
// own shape box normalises user-space coordinates.
void write_gradient_json(std::string& out, const ElementById& by_id, const Node& element, const Node& gradient,
                         std::string_view id);

}  // namespace svgscene
