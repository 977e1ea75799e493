#pragma once

// The internal DOCTYPE subset of SVG text, the first step of the style
// sheet flattening: the declaration is removed and the entities it declares
// are expanded once, within kMaxEntityExpansion bytes.

#include <string>

#include "vector-engine/export/css_flattening.h"

namespace svgexport {

// White space of XML and CSS (no vertical tab).
inline bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The text with its DOCTYPE declaration removed when it has an internal
// subset, and that subset's entities expanded; otherwise the text as it is.
std::string expand_doctype(const std::string& text, FlattenCssResult& result);

}  // namespace svgexport
