#pragma once

// Small helpers of the vector-engine tests for reaching into parsed trees.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/scene.h"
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

// The node id of the element whose "id" attribute is `element_id`, or 0.
inline std::uint64_t nid(const Scene& scene, std::string_view element_id) {
  const Node* node = by_element_id(scene.root, element_id);
  return node ? node->id : 0;
}

inline std::vector<std::uint64_t> nids(const Scene& scene, const std::vector<std::string_view>& element_ids) {
  std::vector<std::uint64_t> out;
  for (std::string_view id : element_ids) out.push_back(nid(scene, id));
  return out;
}

// The tree with every node's id (text nodes left out, or with `with_text`
// those of more than whitespace), and the selection: what an undo and a
// redo must give back exactly.
inline void dump_tree(const Node& node, std::string& out, bool with_text = false) {
  out += std::to_string(node.id);
  if (node.type == NodeType::element) {
    out += "<" + node.tag;
    for (const Attr& a : node.attrs) out += " " + a.qname + "=" + a.value;
    out += ">";
  }
  if (node.children.empty()) return;
  out += "(";
  for (const Node& child : node.children) {
    if (child.type == NodeType::text) {
      if (!with_text || child.text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      out += std::to_string(child.id) + "'" + child.text + "',";
      continue;
    }
    dump_tree(child, out, with_text);
    out += ",";
  }
  out += ")";
}

inline std::string tree_state(const Scene& scene, bool with_text = false) {
  std::string out;
  dump_tree(scene.root, out, with_text);
  out += " selected:";
  for (std::uint64_t id : scene.selection) out += " " + std::to_string(id);
  return out;
}

}  // namespace svgscene::testing
