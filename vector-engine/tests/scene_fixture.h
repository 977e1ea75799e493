#pragma once

// A scene made from markup inside <svg>, whose elements the tests name by
// their "id" attribute.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene::testing {

struct SceneFixture {
  explicit SceneFixture(const std::string& body) : scene(parse_svg("<svg>" + body + "</svg>")) {}

  std::uint64_t id(const char* element_id) const {
    const Node* n = by_element_id(scene.root, element_id);
    EXPECT_NE(n, nullptr) << element_id;
    return n ? n->id : 0;
  }
  std::string attr(const char* element_id, const char* name) const {
    const Node* n = by_element_id(scene.root, element_id);
    return n ? n->attr(name) : std::string("<missing>");
  }
  bool has(const char* element_id, const char* name) const {
    const Node* n = by_element_id(scene.root, element_id);
    return n && n->find_attr(name) != nullptr;
  }

  Scene scene;
};

// Fresh ids "new1", "new2", … for the elements a command makes.
inline IdSource counting_ids() {
  return [n = 0]() mutable { return "new" + std::to_string(++n); };
}

// The edit just committed undoes back to `before` exactly and redoes to what
// it made.
inline void expect_undo_redo_exact(Scene& scene, const std::string& before) {
  const std::string after = scene.to_xml();
  scene.undo();
  EXPECT_EQ(scene.to_xml(), before);
  scene.redo();
  EXPECT_EQ(scene.to_xml(), after);
}

// Runs a command that must make one undo step giving the tree, ids and
// selection of `expected` (tree_state, with text when asked), and checks
// that two rounds of undo and redo give back the state before it and after.
template <typename Command>
void expect_one_exact_step(Scene& scene, Command&& command, const std::string& expected, bool with_text = false) {
  const std::string before = tree_state(scene, with_text);
  ASSERT_TRUE(command(scene));
  ASSERT_EQ(scene.history.size(), 1u);
  const std::string after = tree_state(scene, with_text);
  EXPECT_EQ(after, expected);
  for (int round = 0; round < 2; ++round) {
    scene.undo();
    EXPECT_EQ(tree_state(scene, with_text), before);
    scene.redo();
    EXPECT_EQ(tree_state(scene, with_text), after);
  }
}

}  // namespace svgscene::testing
