/*
 * Edits a node's tag, children and attribute list directly, with the writing of a value kept in
 * one helper that both updates and other callers can use on an attribute.
 */
#include "vector-engine/geometry/detached_nodes.h"

#include <algorithm>

namespace svgscene {

void retag_as_path(Node& node) {
  for (std::string_view name : {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2",
                                "points"}) {
    erase_attr_in_place(node, name);
  }
  node.type = NodeType::element;
  node.tag = "path";
  // The kind is stored beside the tag, so the two have to change together.
  node.kind = element_kind("path");
  node.children.clear();
  node.self_closing = true;
  node.tail = "/>";
  node.end_tag.clear();
}

void erase_attr_in_place(Node& node, std::string_view name) {
  std::erase_if(node.attrs, [name](const Attr& attr) { return attr.qname == name; });
}

void put_attr_in_place(Node& node, std::string_view name, std::string_view value) {
  for (Attr& attr : node.attrs) {
    if (attr.qname != name) continue;
    put_attr_value(attr, value);
    return;
  }
  node.attrs.push_back(make_attr(name, value));
}

void put_attr_value(Attr& attr, std::string_view value) {
  attr.value = value;
  attr.has_value = true;
  attr.quote = '"';
  attr.dirty = true;
  attr.raw.clear();
  // Existing white space before the attribute is kept; only an empty lead gets a space.
  if (attr.lead.empty()) attr.lead = " ";
}

}  // namespace svgscene
