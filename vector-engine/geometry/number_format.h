#pragma once

// Number and matrix texts that the geometry commands write into the document.
// All functions are pure and locale-free.

#include <string>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {

// Shortest text that reads back to exactly x, in plain decimals at every
// magnitude (no exponent). Zero of either sign, NaN and infinities give "0".
std::string format_number(double x);

// Path data and transform lists written by the fitting and refitting
// commands: rounded to thousandths (halves up), then a whole number below
// 1e21 without decimals, else format_number of the rounded value.
// Non-finite values and -0 give "0".
std::string format_coord(double x);

// Whole numbers below 1e21 in plain digits ("%.0f"), anything else as
// format_number; "0" for -0 and values that are not finite. The attribute
// numbers of new stroke elements (2, 0.1, 0.0000001).
std::string format_plain_number(double x);

// Numbers of filter and builder attributes: a whole number below 1e15 without
// decimals, else eight significant digits as "%.8g" rounds them, in plain
// decimals; non-finite gives "0".
std::string format_attr_number(double x);

// "matrix(a,b,c,d,e,f)" with format_number: the form of stored transform
// attributes.
std::string format_matrix(const Mat3& m);

// "matrix(a b c d e f)" with format_number_g: the form of the transforms in
// the mesh preview markup only.
std::string format_matrix_g(const Mat3& m);

// Body of a JSON string literal (no surrounding quotes) for JSON texts built
// by hand. Bytes 0x20 and above, UTF-8 included, pass through unchanged.
std::string json_escape(const std::string& s);

}  // namespace svgscene
