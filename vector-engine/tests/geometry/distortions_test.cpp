/*
 * Checks the commands that distort selected shapes by rewriting them as paths: which elements a
 * selection reaches, what a replaced node keeps, and which calls must do nothing. Each test builds
 * a scene, calls a command with numeric node ids, and reads back the result, the attributes and
 * the undo history. A call that changes nothing must report failure and leave the history empty,
 * while a successful one can be undone as a single step.
 */
#include "vector-engine/objects/distortions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/atomic_file.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/tests/scene_fixture.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// Each part stands for one selection rule: a group with two usable shapes beside a text, a link
// that is entered, a symbol that is not, and a path with empty data.
constexpr const char* kBody =
    R"~(<g id="g"><rect id="r" x="0" y="0" width="10" height="20" rx="2" fill="red" transform="rotate(5)" data-wexo-nid="n1"/>)~"
    R"~(<text id="t">a</text><path id="p" d="M0 0 L30 0"/></g>)~"
    R"~(<a id="a"><circle id="c" cx="5" cy="5" r="5"/></a><symbol id="s"><path id="sp" d="M0 0 L9 9"/></symbol>)~"
    R"~(<path id="e" d=""/>)~";

TEST(SelectionPathRewriting, shapes_become_paths_in_place_and_keep_their_other_attributes) {
  SceneFixture f(kBody);
  // The ids are taken before the run because the rectangle's node is replaced and gets a new one,
  // while the path is edited in place and keeps its own.
  const std::uint64_t r = f.id("r"), p = f.id("p");
  const DistortResult result = zigzag_selection(f.scene, {f.id("g")}, 1, 2, false);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.changed, 2);
  const Node* group = f.scene.find(f.id("g"));
  const Node& replaced = group->children[0];
  EXPECT_EQ(replaced.tag, "path");
  EXPECT_NE(replaced.id, r);
  EXPECT_EQ(replaced.attr("id"), "r");
  EXPECT_EQ(replaced.attr("fill"), "red");
  EXPECT_EQ(replaced.attr("transform"), "rotate(5)");
  // The outline now lives in d, so the rectangle's geometry attributes must go, and data-wexo-nid
  // goes with them.
  for (const char* gone : {"x", "y", "width", "height", "rx", "data-wexo-nid"}) EXPECT_EQ(replaced.find_attr(gone), nullptr) << gone;
  EXPECT_TRUE(replaced.self_closing);
  // Two ridges cut the 30 units into three parts of 10, and the points at 10 and 20 move by 1 to
  // opposite sides.
  EXPECT_EQ(f.attr("p", "d"), "M0,0L10,1L20,-1L30,0");
  EXPECT_EQ(f.attr("t", "x"), "");
  EXPECT_EQ(result.selection, (std::vector<std::uint64_t>{replaced.id, p}));
  EXPECT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history.back().label, "Zig Zag");
}

TEST(SelectionPathRewriting, orders_by_document_enters_links_and_rewrites_each_shape_once) {
  SceneFixture f(kBody);
  const std::uint64_t p = f.id("p");
  // The link is passed first but comes later in the document, so the result must read rectangle,
  // path, circle. The path is selected both directly and through its group, and 999999 matches no
  // node.
  const DistortResult result = punk_bloat_selection(f.scene, {f.id("a"), p, f.id("g"), f.id("s"), 999999}, 30);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.changed, 3) << "the path inside the selected group is not rewritten twice";
  ASSERT_EQ(result.selection.size(), 3u);
  EXPECT_EQ(result.selection[1], p);
  EXPECT_EQ(f.scene.find(result.selection[2])->attr("id"), "c");
  EXPECT_EQ(f.attr("sp", "d"), "M0 0 L9 9") << "a symbol is not entered";
}

TEST(SelectionPathRewriting, changes_nothing_without_usable_geometry) {
  SceneFixture f(kBody);
  const DistortResult empty_d = twirl_selection(f.scene, {f.id("e")}, 30);
  EXPECT_FALSE(empty_d.ok);
  EXPECT_EQ(empty_d.skipped, 1);
  EXPECT_TRUE(empty_d.selection.empty());
  EXPECT_FALSE(twirl_selection(f.scene, {f.id("t"), f.id("s"), 424242}, 30).ok);
  // Free Distort skips a flat box; a fold skips everything.
  const DistortResult flat = free_distort_selection(f.scene, {f.id("p")}, {0.1, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(flat.ok);
  EXPECT_EQ(flat.skipped, 1);
  // Moving the third corner by half the box puts it at (0.5, 0.5), on the line between its
  // neighbours (1, 0) and (0, 1), so the target is no longer a proper four-sided figure.
  EXPECT_FALSE(free_distort_selection(f.scene, {f.id("g")}, {0, 0, 0, 0, -0.5, -0.5, 0, 0}).ok);
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(Distortions, parameters_that_change_nothing_open_no_transaction) {
  SceneFixture f(kBody);
  const std::vector<std::uint64_t> ids = {f.id("g")};
  // The calls run in the order listed on one scene, so the single history check below covers them
  // together. NaN needs its own case because it compares unequal to zero.
  const bool runs[] = {
      punk_bloat_selection(f.scene, ids, 0).ok,
      punk_bloat_selection(f.scene, ids, std::nan("")).ok,
      twirl_selection(f.scene, ids, 0).ok,
      free_distort_selection(f.scene, ids, {}).ok,
      zigzag_selection(f.scene, ids, 0, 3, false).ok,
      zigzag_selection(f.scene, ids, -2, 3, false).ok,
      zigzag_selection(f.scene, ids, 2, 0, false).ok,
      tweak_selection(f.scene, ids, {0, 0, true, true, true, 1}).ok,
      tweak_selection(f.scene, ids, {5, 5, false, false, false, 1}).ok,
  };
  for (bool ran : runs) EXPECT_FALSE(ran);
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(Distortions, each_shape_uses_its_own_box_and_tweak_moves_twins_alike) {
  SceneFixture f(R"~(<path id="a" d="M0 0 L10 0 L10 10 Z"/><path id="b" d="M100 0 L110 0 L110 10 Z"/>)~"
                 );
  // Every corner moves right by half a box width, 5 for a box 10 wide. A box shared by both paths
  // would be 110 wide and shift them by 55.
  ASSERT_TRUE(free_distort_selection(f.scene, {f.id("a"), f.id("b")}, {0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0}).ok);
  EXPECT_EQ(f.attr("a", "d").substr(0, 5), "M5,0L");
  EXPECT_EQ(f.attr("b", "d").substr(0, 7), "M105,0L");
  SceneFixture twins(R"~(<path id="a" d="M0 0 L10 0 L10 10 Z"/><path id="b" d="M0 0 L10 0 L10 10 Z"/>)~");
  ASSERT_TRUE(tweak_selection(twins.scene, {twins.id("b"), twins.id("a")}, {3, 3, true, false, false, 11}).ok);
  // Two untouched twins would also be equal, so the test first makes sure that the path changed.
  EXPECT_NE(twins.attr("a", "d"), "M0,0L10,0L10,10Z");
  EXPECT_EQ(twins.attr("a", "d"), twins.attr("b", "d")) << "the generator starts again for every element";
}

TEST(Distortions, rewrite_a_drawing_inkscape_saved) {
  std::string text, error;
  ASSERT_TRUE(platform::read_file(std::string(KORVI_TEST_DATA_DIR) + "/inkscape_drawing.svg", &text, &error)) << error;
  Scene scene(parse_svg(text));
  const Node* layer = find_element_by_id(scene.root, "layer1");
  ASSERT_NE(layer, nullptr);
  // A copy of the text, so it still holds the old data after the rewrite.
  const std::string star = find_element_by_id(scene.root, "path1036")->attr("d");
  const DistortResult r = twirl_selection(scene, {layer->id}, 45);
  ASSERT_TRUE(r.ok);
  EXPECT_GE(r.changed, 2);
  // Looked up again, as converting the rectangle replaces its node.
  const Node* rect = find_element_by_id(scene.root, "rect234");
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->tag, "path");
  EXPECT_EQ(rect->attr("style"), "fill:url(#radialGradient1046);fill-opacity:1;stroke:#000000;stroke-width:0.264583");
  EXPECT_EQ(rect->find_attr("rx"), nullptr);
  EXPECT_NE(find_element_by_id(scene.root, "path1036")->attr("d"), star);
  scene.undo();
  // One undo must bring back the saved file character for character, which also needs parsing and
  // writing to keep its formatting.
  EXPECT_EQ(scene.to_xml(), text);
}

}  // namespace
}  // namespace svgscene
