#pragma once

// One presentation property of an element, stated either as a declaration of
// its "style" attribute or as an attribute of the same name; the declaration
// wins when it gives a value. Writers put a new value back where the old one
// was, so an edited element keeps its author's choice between the two. A ';'
// inside quotes or url(...) belongs to its value.

#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// The value of the first declaration named `property` (names trimmed and
// lower-cased; pass a lower-case name), trimmed; empty when the style has
// none or its value is blank.
std::string style_declaration_value(const Node& node, std::string_view property);

// The declaration's value when it is not blank (`in_style` set), else the
// attribute of that local name as stored (`in_style` cleared).
std::string style_or_attr(const Node& node, std::string_view property, bool* in_style = nullptr);
// The same with a value taken from the attribute trimmed too.
std::string style_or_attr_trimmed(const Node& node, std::string_view property, bool* in_style = nullptr);

// The style text with the first declaration of `property` given `value`
// (blanks around the old value go with it), or with "property:value;"
// appended (after a ';' when the text needs one).
std::string style_set_property(std::string_view style, std::string_view property, std::string_view value);

// On a node outside the scene: the first attribute of that local name gets
// the value (marked changed, its source text dropped), else a new attribute
// is appended.
void set_node_attr(Node& node, std::string_view name, std::string_view value);
// Writes into the style attribute when `in_style`, else sets the attribute.
void set_style_or_attr(Node& node, std::string_view property, std::string_view value, bool in_style);

}  // namespace svgscene
