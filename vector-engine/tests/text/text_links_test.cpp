/*
 * Checks how id references link text boxes and how walks over the scene tree gather text and
 * bounds. Small SVG fragments are parsed, and lookups answer with node ids, where 0 means that
 * nothing matched. A thread link is written on the earlier box, so its follower has to be found
 * from the reference, under the same first-match rule as other lookups. The last test builds its
 * tree by hand, and has to take it apart before the scene goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/styled_runs.h"
#include "vector-engine/text/text_links.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

TEST(TextLinks, references_name_the_first_element_with_the_id) {
  SceneFixture f(R"(<g id="a"><rect id="b"/></g><rect id="a"/><rect id="#c"/><rect id="b"/><g><rect id="c"/></g>)");
  const std::uint64_t outer_a = f.id("a");
  struct Case {
    const char* ref;
    std::uint64_t id;
  } cases[] = {
      {"a", outer_a},
      {"#a", outer_a},
      {"b", f.scene.root.children[0].children[0].children[0].id},  // inside the first a, before the later b
      {"##c", f.scene.root.children[0].children[2].id},            // one '#' is removed, not two
      {"#", 0},
      {"", 0},
      {" a", 0},  // not trimmed
      {"zz", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_id_ref(f.scene, c.ref), c.id) << c.ref;
  // Normalizing trims white space before it removes one '#', while resolve_id_ref above finds
  // nothing for " a".
  EXPECT_EQ(normalize_id_ref(" \t#a\r\n"), "a");
  EXPECT_EQ(normalize_id_ref("##a"), "#a");
}

TEST(TextLinks, the_previous_box_is_the_first_element_naming_it) {
  SceneFixture f(R"(<text id="self" data-wexo-thread-next="#self"/>
                    <text id="one" data-wexo-thread-next="two"/>
                    <text id="two" data-wexo-thread-next=""/>
                    <text id="three" data-wexo-thread-next="#two"/>
                    <text id="dup" data-wexo-thread-next="four"/>
                    <g id="four"/><text id="four"/>)");
  // A box that names itself has no previous box, so following links backwards cannot stay on it.
  EXPECT_EQ(thread_prev_of(f.scene, f.id("self")), 0u);
  EXPECT_EQ(thread_prev_of(f.scene, f.id("two")), f.id("one"));
  EXPECT_EQ(thread_prev_of(f.scene, f.id("one")), 0u);
  EXPECT_EQ(thread_prev_of(f.scene, f.id("four")), f.id("dup"));
  // The second element with that id is never named: references reach the first.
  EXPECT_EQ(thread_prev_of(f.scene, f.scene.root.children[0].children.back().id), 0u);
  EXPECT_EQ(thread_prev_of(f.scene, 9999), 0u);
}

TEST(TextLinks, world_bounds_unite_shapes_under_their_transforms) {
  // In world units the rect spans x 10 to 20. The circle spans 15 to 25, doubled to 30 to 50, then
  // moved to 40 to 60, which gives the right edge. The flat path still pulls the top up to -5, and
  // the rect in defs adds nothing.
  SceneFixture f(R"~(<g id="g" transform="translate(10 0)">
                      <rect x="0" y="0" width="10" height="10"/>
                      <g transform="scale(2)"><circle cx="20" cy="20" r="5"/></g>
                      <defs><rect x="-100" y="-100" width="1" height="1"/></defs>
                      <path d="M 0 -5 L 1 -5"/>
                    </g>)~");
  const Node* g = testing::by_element_id(f.scene.root, "g");
  Rect r;
  // The caller passes the start node's own transform in; applying it again inside the walk would
  // put the left edge at 20.
  accumulate_world_bounds(*g, g->transform(), r);
  EXPECT_DOUBLE_EQ(r.x0, 10);
  EXPECT_DOUBLE_EQ(r.y0, -5);
  EXPECT_DOUBLE_EQ(r.x1, 60);
  EXPECT_DOUBLE_EQ(r.y1, 50);
}

TEST(TextLinks, stories_gather_decoded_character_data_in_order) {
  const Node text = testing::first_node(R"(<text>A<tspan>B</tspan>C&amp;<tspan><tspan>&#68;</tspan></tspan></text>)");
  std::string story;
  gather_story(text, story);
  EXPECT_EQ(story, "ABC&D");
}

// Takes a tree apart from the top, so that destroying it does not recurse.
void dismantle(Node& root) {
  std::vector<Node> work;
  for (Node& child : root.children) work.push_back(std::move(child));
  root.children.clear();
  while (!work.empty()) {
    // The node is moved out before its children are pushed, because growing the list may move its
    // elements. Each node is then destroyed with no children left.
    Node node = std::move(work.back());
    work.pop_back();
    for (Node& child : node.children) work.push_back(std::move(child));
    node.children.clear();
  }
}

// Edits can nest elements deeper than any file the reader accepts; the
// walks must not run out of stack on them.
TEST(TextLinks, walks_survive_trees_far_deeper_than_files) {
  constexpr int kDepth = 100000;
  Scene scene(parse_svg("<svg/>"));
  Node* at = &scene.root.children.front();
  for (int k = 0; k < kDepth; ++k) {
    Node g = make_container_element(k == kDepth - 1 ? "rect" : "g",
                               {{"id", "n" + std::to_string(k)}, {"width", "1"}, {"height", "1"}});
    g.children.push_back(make_text_node("x"));
    at->children.push_back(std::move(g));
    // The pointer stays good: the next round grows the child list of this node, not the list that
    // holds it. The text went in first, so back() is the nested element.
    at = &at->children.back();
  }
  at->id = 424242;
  EXPECT_EQ(resolve_id_ref(scene, "n99999"), 424242u);
  std::string story;
  gather_story(scene.root, story);
  EXPECT_EQ(story.size(), static_cast<std::size_t>(kDepth));
  std::string raw;
  wexo_collect_text(scene.root, raw);
  EXPECT_EQ(raw.size(), static_cast<std::size_t>(kDepth));
  Rect r;
  accumulate_world_bounds(scene.root.children.front(), Mat3{}, r);
  EXPECT_FALSE(r.empty());
  dismantle(scene.root);
}

}  // namespace
}  // namespace svgscene
