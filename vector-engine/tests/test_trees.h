#pragma once

// Small helpers of the vector-engine tests for reaching into parsed trees.

#include <string_view>

#include "vector-engine/scene/svg_reader.h"

namespace svgscene::testing {

// The first top-level node of a parsed text.
inline Node first_node(std::string_view text) { return parse_svg(text).root.children.at(0); }

// The element whose "id" attribute is `element_id`, or null.
inline const Node* by_element_id(const Node& node, std::string_view element_id) {
  if (node.type == NodeType::element && node.attr_opt("id") == element_id) return &node;
  for (const Node& child : node.children) {
    if (const Node* found = by_element_id(child, element_id)) return found;
  }
  return nullptr;
}

}  // namespace svgscene::testing
