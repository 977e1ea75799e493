#pragma once

// A vector facade over a small document: layers are titled top-level groups,
// elements carry an "id" and a nid, and tests name elements by their "id".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "vector-engine/geometry/element_references.h"

namespace korvi::testing {

inline std::string svg_document(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
         "height=\"200\">" +
         body + "</svg>";
}

// The body inside one layer "Layer 1" whose group has the id "L1".
inline std::string in_layer(const std::string& body) { return "<g id=\"L1\"><title>Layer 1</title>" + body + "</g>"; }

struct ModelFixture {
  explicit ModelFixture(const std::string& body) { EXPECT_TRUE(model.loadMasterSVG(svg_document(body))); }

  svgscene::Scene& scene() { return *model.masterScene(); }
  const svgscene::Node* node(const char* element_id) {
    return svgscene::find_element_by_id(scene().root, element_id);
  }
  std::string attr(const char* element_id, const char* name) {
    const svgscene::Node* n = node(element_id);
    return n ? n->attr(name) : std::string("<missing>");
  }
  bool has(const char* element_id, const char* name) {
    const svgscene::Node* n = node(element_id);
    return n != nullptr && n->find_attr(name) != nullptr;
  }
  std::string nid(const char* element_id) { return attr(element_id, "data-wexo-nid"); }
  // The element that carries the nid, or null.
  const svgscene::Node* by_nid(const std::string& value) {
    std::vector<const svgscene::Node*> stack{&scene().root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("data-wexo-nid") == value) return n;
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    return nullptr;
  }

  skiabridge::WexoSkiaModel model;
};

}  // namespace korvi::testing
