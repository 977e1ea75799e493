#pragma once

// A vector facade over a small document: layers are titled top-level groups,
// elements carry an "id" and a nid, and tests name elements by their "id".

#include <gtest/gtest.h>

#include <cstddef>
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
  // Runs a step that must succeed, checks that undo gives back the document
  // before it and redo the one it made, and answers how many sibling places
  // the three renumbered.
  template <typename Step>
  std::size_t renumbered_by_step(Step&& step) {
    const std::string before = *model.serializeMaster();
    const std::size_t start = scene().lookup().renumbered();
    EXPECT_TRUE(step(model));
    const std::string after = *model.serializeMaster();
    EXPECT_TRUE(model.undo());
    EXPECT_EQ(*model.serializeMaster(), before);
    EXPECT_TRUE(model.redo());
    EXPECT_EQ(*model.serializeMaster(), after);
    return scene().lookup().renumbered() - start;
  }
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
