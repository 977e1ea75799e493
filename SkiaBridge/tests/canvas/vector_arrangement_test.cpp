// The arrangement job of the vector facade: stacking order, Distribute and
// Align, with area texts moving with their frames, one step each.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/arrangement.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Coordinates are cut to whole numbers, so attributes start out as plain integers that are easy to
// compare as text. The extra text is appended straight after a closing quote and must begin with a
// blank. Commands name objects by nid, while the fixture's lookups use id.
std::string rect(const char* id, int nid, double x, double y, double w, double h, const char* extra = "") {
  return "<rect id=\"" + std::string(id) + "\" data-wexo-nid=\"" + std::to_string(nid) + "\" x=\"" +
         std::to_string(int(x)) + "\" y=\"" + std::to_string(int(y)) + "\" width=\"" + std::to_string(int(w)) +
         "\" height=\"" + std::to_string(int(h)) + "\"" + extra + "/>";
}

// Gives the direct children in document order, which in SVG is painting order: the last one is on
// top. Text nodes are skipped, but an element without an id still takes a place as an empty
// string.
std::vector<std::string> child_ids(ModelFixture& f, const char* parent) {
  std::vector<std::string> ids;
  for (const svgscene::Node& child : f.node(parent)->children) {
    if (child.type == svgscene::NodeType::element) ids.push_back(child.attr("id"));
  }
  return ids;
}

const std::string kStack = in_layer(rect("a", 1, 0, 0, 10, 10) + rect("b", 2, 20, 0, 10, 10) +
                                    rect("c", 3, 40, 0, 10, 10) + rect("d", 4, 60, 0, 10, 10) +
                                    rect("e", 5, 80, 0, 10, 10));

// The ids 3, 5, 1 name c, e and a. Top and bottom set them down in that order, as c, e, a. Up
// ignores the naming order and lifts each past one neighbour: a passes b, c passes d, and e is
// already on top, giving b, a, d, c, e.
TEST(VectorArrangement, top_and_bottom_keep_the_named_order) {
  struct Case {
    const char* op;
    std::vector<std::string> order;
  } cases[] = {
      {"top", {"title", "b", "d", "c", "e", "a"}},
      {"bottom", {"title", "c", "e", "a", "b", "d"}},
      {"up", {"title", "b", "a", "d", "c", "e"}},
  };
  for (const Case& c : cases) {
    ModelFixture f(kStack);
    const std::string before = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.arrangement().zOrder({"3", "5", "1"}, c.op)) << c.op;
    // The layer's title carries no id, so the loop below drops it; it is put in by hand to keep
    // the expected lists readable.
    std::vector<std::string> got{"title"};
    for (const std::string& id : child_ids(f, "L1")) {
      if (!id.empty()) got.push_back(id);
    }
    EXPECT_EQ(got, c.order) << c.op;
    // A single undo must bring back the exact text, so moving three objects has to be recorded as
    // one step.
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before) << c.op;
  }
}

TEST(VectorArrangement, reorder_makes_one_step_and_stops_when_nothing_moves) {
  ModelFixture f(kStack);
  // Only two objects lie above c, so a request for five steps stops at the top and still succeeds.
  ASSERT_TRUE(f.model.arrangement().reorder({"3"}, true, 5));
  EXPECT_EQ(child_ids(f, "L1").back(), "c");
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Reorder"});
  // Zero steps move nothing, and that is answered with false.
  EXPECT_FALSE(f.model.arrangement().reorder({"3"}, true, 0));
  ASSERT_TRUE(f.model.arrangement().reorderElementId("a", true, 1));
  EXPECT_EQ(child_ids(f, "L1")[2], "a");  // after the title and b
}

// Lookup by element id gives the node's id, or 0 when the element is missing or sits in a hidden
// or locked group; reordering by element id then refuses.
TEST(VectorArrangement, element_ids_inside_hidden_or_locked_groups_are_not_found) {
  // Each closed group holds two rectangles, so x and z do have a neighbour to pass. A refusal
  // therefore comes from the group and not from a lack of room.
  ModelFixture f(in_layer(rect("a", 1, 0, 0, 10, 10) + "<g id=\"h\" visibility=\"hidden\">" +
                          rect("x", 2, 0, 0, 5, 5) + rect("y", 3, 0, 0, 5, 5) + "</g><g id=\"k\" data-wexo-locked=\"true\">" +
                          rect("z", 4, 0, 0, 5, 5) + rect("w", 5, 0, 0, 5, 5) + "</g>"));
  EXPECT_EQ(wexo_editable_node_for_element_id(f.scene(), "a"), f.node("a")->id);
  for (const char* id : {"x", "z", "missing"}) {
    EXPECT_EQ(wexo_editable_node_for_element_id(f.scene(), id), 0u) << id;
    EXPECT_FALSE(f.model.arrangement().reorderElementId(id, true, 1)) << id;
  }
  EXPECT_FALSE(f.model.canUndo());
}

// With vg the free space is shared out: the span is 100, the heights add up to 40, and the other
// 60 make two gaps of 30, so b starts at 10 + 30 = 40. With vt the top edges are spaced evenly:
// halfway between 0 and 90 is 45. The outer objects stay put.
TEST(VectorArrangement, distribute_spaces_edges_and_gaps) {
  const std::string three = in_layer(rect("a", 1, 0, 0, 10, 10) + rect("b", 2, 0, 30, 10, 20) +
                                     rect("c", 3, 0, 90, 10, 10));
  ModelFixture f(three);
  ASSERT_TRUE(f.model.arrangement().distribute({"1", "2", "3"}, "vg"));
  EXPECT_EQ(f.model.undoLabel(), "position");
  EXPECT_EQ(f.attr("b", "y"), "40");  // gaps of 30 over 100
  EXPECT_EQ(f.attr("c", "y"), "90");
  // A fresh model, because b has already moved in the first one.
  ModelFixture g(three);
  ASSERT_TRUE(g.model.arrangement().distribute({"1", "2", "3"}, "vt"));
  EXPECT_EQ(g.attr("b", "y"), "45");
  // Codes are matched exactly, so capitals are refused like unknown ones.
  for (const char* type : {"hx", "", "HG"}) EXPECT_FALSE(g.model.arrangement().distribute({"1", "2", "3"}, type));
  // Two objects are both outer ones, which leaves nothing between them to space.
  EXPECT_FALSE(g.model.arrangement().distribute({"1", "2"}, "vt"));
}

// The link runs both ways: the frame names its text and the text names its frame, each by element
// id with a leading #.
const std::string kAreaPair = in_layer(
    rect("frame", 1, 100, 0, 50, 20, " data-wexo-area-text=\"#t\"") +
    "<text id=\"t\" data-wexo-nid=\"2\" data-wexo-area-shape=\"#frame\" x=\"100\" y=\"15\">Hi</text>" +
    rect("o", 3, 0, 0, 10, 10) + rect("q", 4, 0, 50, 10, 10));

TEST(VectorArrangement, area_text_and_frame_count_as_one_object) {
  ModelFixture f(kAreaPair);
  // The text and its frame, plus one object: two units only.
  EXPECT_FALSE(f.model.arrangement().distribute({"1", "2", "3"}, "hl"));
}

// The boxes are a from (10,20) to (20,30) and b from (30,5) to (60,45), together (10,5) to
// (60,45). Right to the selection puts a at 60 - 10 = 50; centred on the 200-wide page it gets 100
// - 5 = 95. The largest object is b, so a takes its top, 5. No reference given means the
// selection.
TEST(VectorArrangement, align_codes_and_references) {
  struct Case {
    const char* code;
    std::optional<std::string_view> relative;
    const char* element;
    const char* name;
    const char* value;
  } cases[] = {
      {"l", "selected", "b", "x", "10"},
      {"l", std::nullopt, "b", "x", "10"},
      {"r", "selected", "a", "x", "50"},
      {"c", "page", "a", "x", "95"},
      {"t", "page", "b", "y", "0"},
      {"b", "page", "a", "y", "190"},
      {"t", "largest", "a", "y", "5"},
      {"l", "smallest", "b", "x", "10"},
  };
  const std::string two = in_layer(rect("a", 1, 10, 20, 10, 10) + rect("b", 2, 30, 5, 30, 40));
  for (const Case& c : cases) {
    ModelFixture f(two);
    const std::string before = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.arrangement().align({"1", "2"}, c.code, c.relative)) << c.code;
    EXPECT_EQ(f.attr(c.element, c.name), c.value) << c.code;
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"position"});
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before) << c.code;
  }
  ModelFixture f(two);
  for (const char* code : {"hl", "x", "L", ""}) EXPECT_FALSE(f.model.arrangement().align({"1", "2"}, code, "page"));
  // A lone object is already its own selection box, so there is nothing to align it to.
  EXPECT_FALSE(f.model.arrangement().align({"1"}, "l", "selected"));
  EXPECT_FALSE(f.model.arrangement().align({"1", "2"}, std::nullopt, "page"));
  EXPECT_FALSE(f.model.canUndo());
}

TEST(VectorArrangement, align_moves_a_frame_with_its_text_and_measures_the_stroke) {
  ModelFixture f(kAreaPair);
  // Only the text is named, yet its frame must come along: the frame's left edge goes from 100 to
  // 0, where o already lies, and the text moves by the same 100.
  ASSERT_TRUE(f.model.arrangement().align({"2", "3"}, "l", "selected"));
  EXPECT_EQ(f.attr("frame", "x"), "0");
  EXPECT_EQ(f.attr("t", "x"), "0");
  // A stroke of 4 reaches 2 beyond the rectangle, so its visible left edge starts at -2. Bringing
  // that edge to 0 puts x at 2. One object is enough when the page is the reference.
  ModelFixture s(in_layer(rect("a", 1, 0, 0, 10, 10, " stroke=\"#000\" stroke-width=\"4\"")));
  ASSERT_TRUE(s.model.arrangement().align({"1"}, "l", "page"));
  EXPECT_EQ(s.attr("a", "x"), "2");
}

// The box holds edges, not sizes: a viewBox of 10,20,100,50 ends at 10 + 100 = 110 and 20 + 50 =
// 70. A viewBox of zero width is passed over in favour of width and height, and a root with
// neither gives an all-zero box.
TEST(VectorArrangement, page_box_reads_the_view_box_with_commas) {
  struct Case {
    const char* root;
    WexoPageBox box;
  } cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"10,20,100,50\"/>",
       {10, 20, 110, 70}},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 0 50\"/>",
       {0, 0, 200, 100}},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    WexoSkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(c.root));
    EXPECT_EQ(wexo_page_box(*model.masterScene()), c.box) << c.root;
  }
}

}  // namespace

}  // namespace skiabridge
