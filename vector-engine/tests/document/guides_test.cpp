/*
 * Runs the guide commands on small scenes built from SVG text and checks the resulting nodes, the
 * undo history and the selection. A guide is a line element marked by the data-wexo-guide
 * attribute, whose value v or h gives its orientation. Most scene tests read the result back
 * through guide_lines, which looks inside the guides layer, while the last test works on plain
 * text without a scene. Calls that change nothing are checked as well: they must report it by 0 or
 * false, and several tests make sure that they add no undo step.
 */
#include "vector-engine/commands/guides.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/commands/layers.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The counter lives inside the returned function, so each call to counting_ids starts again at
// guide1. A test can therefore name the ids it expects.
IdSource counting_ids() {
  return [n = 0]() mutable { return "guide" + std::to_string(++n); };
}

// Writes a guide as orientation, start point and end point, in layer order, for example "v
// 120,-100000 120,100480". A scene without the layer gives an empty list, the same as a layer
// without guides, so tests that care about the layer ask for it separately.
std::vector<std::string> guide_lines(const Scene& scene) {
  std::vector<std::string> out;
  const Node* layer = find_guides_layer(scene);
  if (layer == nullptr) return out;
  for (const Node& child : layer->children) {
    // The layer's title is a child too and has no orientation, so it is passed over here.
    if (child.attr("data-wexo-guide").empty()) continue;
    out.push_back(child.attr("data-wexo-guide") + " " + child.attr("x1") + "," + child.attr("y1") + " " +
                  child.attr("x2") + "," + child.attr("y2"));
  }
  return out;
}

TEST(CreateGuide, builds_the_guides_layer_once_on_top_and_appends_to_it) {
  Fixture f(R"~(<g id="a"><title>A</title></g>)~");
  // Something is selected beforehand so that the later check for an empty selection proves that
  // creating a guide clears it.
  f.scene.selection = {f.id("a")};
  const std::uint64_t first = create_guide(f.scene, "v", counting_ids(), 120, 640, 480);
  ASSERT_NE(first, 0u);
  const Node* layer = find_guides_layer(f.scene);
  ASSERT_NE(layer, nullptr);
  // The last child of the root is drawn last, which puts the guides above the artwork.
  EXPECT_EQ(&f.scene.svg_root()->children.back(), layer);
  std::vector<std::string> attrs;
  for (const Attr& a : layer->attrs) attrs.push_back(a.qname + "=" + a.value);
  EXPECT_EQ(attrs, (std::vector<std::string>{"id=wexo_guides_layer", "data-wexo-locked=true", "data-wexo-guides-layer=1",
                                             "style=pointer-events:none", "display=inline"}));
  EXPECT_EQ(title_text(*find_title(*layer)), "Guides");
  EXPECT_TRUE(f.scene.selection.empty());
  EXPECT_EQ(f.scene.history.back().label, "Create Guide");

  // A new layer now lies above the guides, so the second guide has to find the existing layer by
  // its marks rather than by its place at the end of the root.
  layer_create(f.scene, "Above");
  ASSERT_NE(create_guide(f.scene, "h", {}, 7.25, 640, 480), 0u);
  // A guide runs from -100000 to 100000 past the picture: the vertical one ends at 480 + 100000 =
  // 100480, the horizontal one at 640 + 100000 = 100640. The position 7.25 is kept as given;
  // rounding belongs to moving.
  EXPECT_EQ(guide_lines(f.scene), (std::vector<std::string>{"v 120,-100000 120,100480", "h -100000,7.25 100640,7.25"}));
  // The node is looked up again by its id, since adding nodes can move the children in memory and
  // leave older pointers invalid.
  const Node& line = *f.scene.find(first);
  EXPECT_TRUE(line.self_closing);
  EXPECT_EQ(line.attr("id"), "guide1");
  EXPECT_EQ(line.attr("vector-effect"), "non-scaling-stroke");
  EXPECT_EQ(line.attr("shape-rendering"), "crispEdges");
  // An empty id source is allowed and leaves the guide without an id.
  EXPECT_EQ(find_guides_layer(f.scene)->children.back().attr("id"), "");
  // A, Guides and Above: the second guide did not build a second guides layer.
  EXPECT_EQ(list_layers(f.scene).size(), 3u);
}

// The match is exact, so a capital V or a doubled letter is refused. A refusal must leave neither
// an empty guides layer nor an undo step behind.
TEST(CreateGuide, refuses_anything_but_v_and_h) {
  for (const char* orientation : {"V", "vv", "", "x"}) {
    Fixture f(R"~(<g id="a"><title>A</title></g>)~");
    EXPECT_EQ(create_guide(f.scene, orientation, {}, 1, 10, 10), 0u) << orientation;
    EXPECT_EQ(find_guides_layer(f.scene), nullptr);
    EXPECT_TRUE(f.scene.history.empty());
  }
}

// Halves round away from zero: 99.5 gives 100 and -2.5 gives -3, while 3.49 gives 3. The far ends
// stay at -100000 and 10 + 100000 = 100010.
TEST(MoveGuide, rounds_the_position_and_moves_only_the_constant_coordinate) {
  struct Case {
    const char* orientation;
    double to;
    const char* line;
  } cases[] = {
      {"v", 99.5, "v 100,-100000 100,100010"},
      {"v", -2.5, "v -3,-100000 -3,100010"},
      {"h", 3.49, "h -100000,3 100010,3"},
  };
  for (const Case& c : cases) {
    Fixture f("");
    const std::uint64_t guide = create_guide(f.scene, c.orientation, {}, 50, 10, 10);
    EXPECT_TRUE(move_guide(f.scene, guide, c.to));
    EXPECT_EQ(guide_lines(f.scene), std::vector<std::string>{c.line});
    EXPECT_EQ(f.scene.history.back().label, "Move Guide");
    const std::size_t steps = f.scene.history.size();
    // The same target rounds to where the guide already lies, so the second move reports false and
    // records no step.
    EXPECT_FALSE(move_guide(f.scene, guide, c.to));
    EXPECT_EQ(f.scene.history.size(), steps);
  }
  Fixture f(R"~(<rect id="r"/>)~");
  EXPECT_FALSE(move_guide(f.scene, f.id("r"), 3));
}

TEST(MakeGuides, replaces_usable_objects_by_their_guides) {
  Fixture f(R"~(<g id="l"><title>L</title>)~"
            R"~(<line id="v" x1="5" y1="0" x2="5.005" y2="80"/><line id="d" x1="0" y1="0" x2="10" y2="10"/>)~"
            R"~(<rect id="r" x="10" y="20" width="30" height="40" stroke="#000" stroke-width="8" transform="scale(2)"/>)~"
            R"~(<circle id="c" cx="50" cy="50" r="10" stroke="red" stroke-width="4"/>)~"
            R"~(<g transform="translate(100,0) scale(2)"><circle id="s" r="1" stroke="red" stroke-width="1"/></g>)~"
            R"~(<text id="t">no shape</text></g>)~");
  const std::size_t made = make_guides_from_selection(
      f.scene, {f.id("v"), f.id("d"), f.id("r"), f.id("c"), f.id("s"), f.id("t"), 424242}, counting_ids(), 100, 100);
  // The result counts the objects replaced, not the 13 guides made from them. The diagonal line,
  // the text and the unknown id 424242 are skipped without failing the call.
  EXPECT_EQ(made, 4u);
  EXPECT_EQ(guide_lines(f.scene), (std::vector<std::string>{
                                      "v 5,-100000 5,100100",
                                      "v 10,-100000 10,100100", "v 40,-100000 40,100100",
                                      "h -100000,20 100100,20", "h -100000,60 100100,60",
                                      "v 38,-100000 38,100100", "v 62,-100000 62,100100",
                                      "h -100000,38 100100,38", "h -100000,62 100100,62",
                                      "v 97,-100000 97,100100", "v 103,-100000 103,100100",
                                      "h -100000,-3 100100,-3", "h -100000,3 100100,3"}));
  for (const char* gone : {"v", "r", "c", "s"}) EXPECT_EQ(testing::by_element_id(f.scene.root, gone), nullptr);
  EXPECT_NE(testing::by_element_id(f.scene.root, "d"), nullptr);
  EXPECT_NE(testing::by_element_id(f.scene.root, "t"), nullptr);
  EXPECT_EQ(f.scene.history.back().label, "Make Guides");
  // One undo brings the objects back and removes the guides layer, so the whole conversion is a
  // single step.
  f.scene.undo();
  EXPECT_NE(testing::by_element_id(f.scene.root, "r"), nullptr);
  EXPECT_EQ(find_guides_layer(f.scene), nullptr);
  EXPECT_EQ(make_guides_from_selection(f.scene, {f.id("d")}, {}, 10, 10), 0u);
  // The undone step still counts as one entry, and the call that found nothing usable has not
  // changed that.
  EXPECT_EQ(f.scene.history.size(), 1u);
}

// The stray guide sits in an ordinary layer, so clearing has to search beyond the guides layer.
// The emptied layer stays, and a second call returns false because a layer alone is nothing to
// clear.
TEST(ClearGuides, removes_guides_wherever_they_are_and_keeps_the_layer) {
  Fixture f(R"~(<g id="l"><title>L</title><line id="stray" data-wexo-guide="h"/><rect id="r"/></g>)~");
  Fixture empty(R"~(<g><title>L</title></g>)~");
  EXPECT_FALSE(guide_clear(empty.scene));
  create_guide(f.scene, "v", {}, 1, 10, 10);
  create_guide(f.scene, "h", {}, 2, 10, 10);
  EXPECT_TRUE(guide_clear(f.scene));
  EXPECT_TRUE(guide_lines(f.scene).empty());
  EXPECT_EQ(testing::by_element_id(f.scene.root, "stray"), nullptr);
  EXPECT_NE(find_guides_layer(f.scene), nullptr);
  EXPECT_NE(testing::by_element_id(f.scene.root, "r"), nullptr);
  EXPECT_EQ(f.scene.history.back().label, "Clear Guides");
  EXPECT_FALSE(guide_clear(f.scene));
}

// For h the position comes from y1, here 12.5, and not from x1. A line without the guide attribute
// and an unknown id both give no value.
TEST(GuideInfo, reports_orientation_and_position_of_guides_only) {
  Fixture f(R"~(<line id="g" data-wexo-guide="h" x1="-100000" y1="12.5"/><line id="n" x1="1"/>)~");
  const std::optional<GuideInfo> info = guide_info(f.scene, f.id("g"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->orientation, "h");
  EXPECT_EQ(info->position, 12.5);
  EXPECT_FALSE(guide_info(f.scene, f.id("n")));
  EXPECT_FALSE(guide_info(f.scene, 777));
}

// Stripping works on the text and must leave the remaining bytes as they were, including odd
// spacing and single quotes. An unnamed group goes when guides were its sole content; a title or
// an inkscape:label keeps it, and so does other content. A group that was empty from the start
// also stays.
TEST(StripGuides, removes_every_guides_layer_and_stray_guide_and_nothing_else) {
  struct Case {
    const char* what;
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"no guides: the same bytes", "<svg a='1'  >\n  <g id=\"art\"><rect/></g>\n</svg>",
       "<svg a='1'  >\n  <g id=\"art\"><rect/></g>\n</svg>"},
      {"nested groups go with the layer",
       "<svg><g id=\"art\"><rect/></g><g id=\"wexo_guides_layer\"><g><line/></g><path/></g><circle/></svg>",
       "<svg><g id=\"art\"><rect/></g><circle/></svg>"},
      {"single quotes", "<svg><rect/><g id='wexo_guides_layer'><line data-wexo-guide='v'/></g></svg>",
       "<svg><rect/></svg>"},
      {"marked by its flag, deeper down",
       "<svg><g id=\"L1\"><g data-wexo-guides-layer=\"1\"><line/></g><rect/></g></svg>",
       "<svg><g id=\"L1\"><rect/></g></svg>"},
      {"a bare group that held only guides goes with them",
       "<svg><g id=\"art\"><rect/></g><g>\n <g id=\"wexo_guides_layer\"><line/></g>\n</g></svg>",
       "<svg><g id=\"art\"><rect/></g></svg>"},
      {"a named layer that held only guides stays",
       "<svg><g><title>Layer 1</title><line data-wexo-guide=\"v\"/></g><g inkscape:label=\"L\"><line "
       "data-wexo-guide=\"h\"/></g></svg>",
       "<svg><g><title>Layer 1</title></g><g inkscape:label=\"L\"></g></svg>"},
      {"an empty layer without guides stays", "<svg><g/><g><g id=\"wexo_guides_layer\"/><rect/></g></svg>",
       "<svg><g/><g><rect/></g></svg>"},
      {"a guide outside the layer", "<svg><line data-wexo-guide=\"h\" y1=\"5\"/><rect/></svg>", "<svg><rect/></svg>"},
      {"every guides layer", "<svg><g id=\"wexo_guides_layer\"/><rect/><g data-wexo-guides-layer=\"x\"/></svg>",
       "<svg><rect/></svg>"},
      {"the id only as text", "<svg><desc>wexo_guides_layer</desc><g data-id=\"wexo_guides_layer\"/></svg>",
       "<svg><desc>wexo_guides_layer</desc><g data-id=\"wexo_guides_layer\"/></svg>"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_guides_layer(c.text), c.stripped) << c.what;
}

}  // namespace
}  // namespace svgscene
