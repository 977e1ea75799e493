#pragma once

// The SVG writer puts a tree back together from the pieces the reader kept, so
// a text read and written without edits comes out byte for byte. Attributes the
// program created or changed are written from their fields with the value
// escaped; a text node's '<' is always written as "&lt;", so character data can
// never open markup. Node ids are not written.

#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// Appends the written form of the node and its subtree (a document node writes
// its children only).
void write_xml(const Node& node, std::string& out);
std::string to_xml(const Node& node);

// The written form of one attribute: its source text when clean; otherwise
// lead, name and, with a value, "=", quote, escaped value, quote (double quote
// when unquoted).
std::string attr_text(const Attr& attr);

// A value as text for an attribute in either quote, for writers that put
// markup together themselves: '&', '<', '>', '"' and '\'' as entity
// references; tab, line feed and carriage return as character references, so
// that a reader does not turn them into spaces; other bytes below 0x20, which
// XML cannot hold, left out. Good as character data too.
std::string xml_attribute_escape(std::string_view value);

// The start tag of an element as read, stray bytes included; once edited, as
// written.
std::string start_tag_text(const Node& node);

}  // namespace svgscene
