#pragma once

// A measuring callback whose widths are easy to work out by hand, and views
// of the frames the area-text tests write.

#include <string>

#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/test_trees.h"
#include "vector-engine/text/area_attrs.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene::testing {

// Every character is half an em wide.
inline double half_em(const std::string& s, const AreaFont& f) {
  double n = 0;
  for (std::size_t p = 0; p < s.size(); p += utf8_char_length(s, p)) ++n;
  return n * f.size / 2;
}

// The markup of the element's children.
inline std::string frame_children(const Scene& scene, const char* id) {
  std::string out;
  for (const Node& child : by_element_id(scene.root, id)->children) out += to_xml(child);
  return out;
}

// The text of the element's line tspans, one per line.
inline std::vector<std::string> frame_lines(const Scene& scene, const char* id) {
  std::vector<std::string> out;
  for (const Node& line : by_element_id(scene.root, id)->children) {
    std::string text;
    for (const Node& child : line.children) {
      if (child.type == NodeType::text) text += child.text;
      for (const Node& inner : child.children) text += inner.text;
    }
    out.push_back(text);
  }
  return out;
}

}  // namespace svgscene::testing
