// The node rules of the show-all, unlock-all, rasterize and replace-with-image commands.
#include "SkiaBridge/master/master_node_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

namespace {

// Checks which elements the show-all, unlock-all and pruning rules pick, and how elements are
// numbered in document order. Each test parses a fragment through Doc, runs one collecting
// function over the scene's root and compares node ids or the written XML. The collecting
// functions only return lists; pruning edits the tree it is given, so it works on a copy. Doc::id
// needs an element id that exists.
struct Doc {
  explicit Doc(const std::string& body) : scene(svgscene::parse_svg("<svg>" + body + "</svg>")) {}
  std::uint64_t id(const char* element_id) const {
    return svgscene::find_element_by_id(scene.root, element_id)->id;
  }
  svgscene::Scene scene;
};

TEST(MasterNodeRules, show_all_records_hidden_elements_but_not_layers) {
  Doc d("<g id=\"L\" display=\"none\"><rect id=\"a\" style=\"fill:red; display:none\"/>"
        "<rect id=\"b\" style=\"display:inline;opacity:0.5\"/><rect id=\"c\" visibility=\"visible\"/>"
        "<g id=\"hidden\" visibility=\"collapse\"/></g>");
  // L is passed as a layer, so its own display="none" gives no record, yet its children are still
  // visited. Element c is visible and is left out. A display declaration is dropped from the style
  // even when it says inline, as for b, and new_style stays unset when the element has no style to
  // rewrite.
  const std::vector<ShowAllRecord> records = collect_show_all(d.scene.root, {d.id("L")});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].id, d.id("a"));
  EXPECT_EQ(records[0].new_style, "fill:red");
  EXPECT_EQ(records[1].new_style, "opacity:0.5");
  EXPECT_EQ(records[2].id, d.id("hidden"));
  EXPECT_TRUE(records[2].hidden_by_visibility);
  EXPECT_FALSE(records[2].new_style.has_value());
}

// A style that hides nothing stays as written, spacing included, so Show All
// leaves it out instead of rewriting it.
TEST(MasterNodeRules, show_all_leaves_a_style_that_hides_nothing_alone) {
  Doc d("<rect id=\"a\" style=\"fill:red ;stroke:blue;\"/><rect id=\"b\" style=\" Display : none \"/>");
  const std::vector<ShowAllRecord> records = collect_show_all(d.scene.root, {});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, d.id("b"));
  // Property name and value match despite capitals and spaces. Removing the sole declaration
  // leaves an empty style, which differs from an unset new_style.
  EXPECT_EQ(records[0].new_style, "");
}

TEST(MasterNodeRules, unlock_all_collects_the_editor_and_data_locks) {
  Doc d("<rect id=\"a\" se:locked=\"1\"/><rect id=\"b\" se:locked=\"true\"/>"
        "<rect id=\"c\" data-wexo-locked=\"false\" data-locked=\"true\"/><rect id=\"e\" se:locked=\"1\" "
        "data-wexo-locked=\"true\"/>");
  const UnlockAllLists lists = collect_unlock_all(d.scene.root);
  // For se:locked only "1" counts, so b is in neither list. Either data attribute set to "true" is
  // enough, even when the other says "false", and e appears in both lists.
  EXPECT_EQ(lists.editor_locked, (std::vector<std::uint64_t>{d.id("a"), d.id("e")}));
  EXPECT_EQ(lists.data_locked, (std::vector<std::uint64_t>{d.id("c"), d.id("e")}));
}

TEST(MasterNodeRules, pruning_keeps_the_selection_its_ancestors_and_definitions) {
  Doc d("<defs id=\"d\"/><g id=\"L\"><style>x</style><rect id=\"other\"/><g id=\"G\"><rect id=\"sel\"/>"
        "<circle id=\"gone\"/><defs/></g></g><rect id=\"away\"/>");
  svgscene::Node copy = d.scene.root;
  svgscene::Node& svg = copy.children[0];
  // The ancestors are passed in by the caller; without L and G in that set the path down to the
  // selected element would not be named. The style and defs elements stay at each level, while
  // unselected shapes go.
  prune_to_selection(svg, {d.id("sel")}, {d.id("L"), d.id("G")});
  EXPECT_EQ(svgscene::to_xml(copy),
            "<svg><defs id=\"d\"/><g id=\"L\"><style>x</style><g id=\"G\"><rect id=\"sel\"/><defs/></g></g></svg>");
}

TEST(MasterNodeRules, document_order_numbers_elements_from_one) {
  Doc d("<g id=\"L\"><rect id=\"A\"/><g id=\"G\"><rect id=\"B\"/></g><rect id=\"C\"/></g>");
  const auto numbers = document_order_numbers(d.scene.root);
  // The scene's root holds the svg element and takes 0, so the svg gets 1. Parents come before
  // their children, and C follows the whole subtree of G.
  EXPECT_EQ(numbers.at(d.scene.root.id), 0);
  EXPECT_EQ(numbers.at(d.scene.root.children[0].id), 1);
  EXPECT_EQ(numbers.at(d.id("L")), 2);
  EXPECT_EQ(numbers.at(d.id("A")), 3);
  EXPECT_EQ(numbers.at(d.id("G")), 4);
  EXPECT_EQ(numbers.at(d.id("B")), 5);
  EXPECT_EQ(numbers.at(d.id("C")), 6);
}

}  // namespace

}  // namespace skiabridge
