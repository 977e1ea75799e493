// Nudge, delete and duplicate through the vector facade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Exercises nudging, deleting and duplicating on elements that are linked, nested, clipped or
// listed more than once. Each test loads a body into one layer, runs a command on nids and reads
// back attributes, the selection and the order of the layer's children. Copies are found by
// counting from the end of the layer, since they are put on top. In this body the frame and its
// text point at each other, and a lone rect stands beside them to show what stays untouched.
const char* kAreaPair =
    "<rect id=\"f\" data-wexo-nid=\"1\" data-wexo-area-text=\"#t\" x=\"10\" y=\"10\" width=\"100\" height=\"50\"/>"
    "<text id=\"t\" data-wexo-nid=\"2\" data-wexo-area-shape=\"#f\" data-wexo-area=\"100,50\" x=\"10\" "
    "y=\"10\">words</text>"
    "<rect id=\"lone\" data-wexo-nid=\"3\" x=\"10\" y=\"10\" width=\"5\" height=\"5\"/>";

// Only the text is named, yet the frame goes along, since the link between them counts for the
// command. The selection still holds just what the caller passed.
TEST(SkiaModelNudge, an_area_text_moves_with_its_frame_and_keeps_the_callers_selection) {
  ModelFixture f(in_layer(kAreaPair));
  ASSERT_TRUE(f.model.masterNudgeSelection({"2"}, 5, 0));
  EXPECT_EQ(f.attr("t", "x"), "15");
  // The frame moves by the same offset and keeps its own box: no refit.
  EXPECT_EQ(f.attr("f", "x"), "15");
  EXPECT_EQ(f.attr("f", "y"), "10");
  EXPECT_EQ(f.attr("f", "width"), "100");
  EXPECT_EQ(f.attr("f", "height"), "50");
  EXPECT_EQ(f.model.undoLabel(), "position");
  EXPECT_EQ(f.model.masterSelectionNids(), std::vector<std::string>{"2"});
  // A zero offset and an unknown nid are both refused, so the undo below meets the one real nudge.
  EXPECT_FALSE(f.model.masterNudgeSelection({"2"}, 0, 0));
  EXPECT_FALSE(f.model.masterNudgeSelection({"404"}, 1, 0));
  // One undo brings the frame back as well, so both halves of the pair moved in a single step.
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.attr("f", "x"), "10");
}

TEST(SkiaModelNudge, nothing_moves_twice_when_an_element_is_listed_with_its_ancestor_or_partner) {
  ModelFixture f(in_layer(std::string(kAreaPair) +
                          "<g id=\"grp\" data-wexo-nid=\"4\"><rect id=\"inner\" data-wexo-nid=\"5\" x=\"0\" y=\"0\" "
                          "width=\"1\" height=\"1\"/></g>"));
  // The list names a child and its group, both halves of a pair, and the text twice. Each must
  // move by 3 once: the inner rect goes from 0 to 3 and the text from 10 to 13.
  ASSERT_TRUE(f.model.masterNudgeSelection({"5", "4", "1", "2", "2"}, 3, 0));
  EXPECT_EQ(f.attr("inner", "x"), "3");
  EXPECT_EQ(f.attr("t", "x"), "13");
  // The frame is compared with a nudge that names the text alone, which shows that listing both
  // halves makes no difference.
  ModelFixture once(in_layer(kAreaPair));
  ASSERT_TRUE(once.model.masterNudgeSelection({"2"}, 3, 0));
  EXPECT_EQ(f.attr("f", "x"), once.attr("f", "x"));
}

// A clip path applies in the coordinates of the element that refers to it. Changing x would slide
// the rect under its clip, while a transform carries both along.
TEST(SkiaModelNudge, elements_that_cannot_move_by_geometry_get_a_translation_in_their_parents_units) {
  ModelFixture f(in_layer(
      "<defs><clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath></defs>"
      "<g id=\"scaled\" transform=\"scale(2)\"><rect id=\"clipped\" data-wexo-nid=\"1\" clip-path=\"url(#c)\" "
      "x=\"0\" y=\"0\" width=\"4\" height=\"4\"/></g>"
      "<g id=\"cg\" data-wexo-nid=\"2\" clip-path=\"url(#c)\"><rect id=\"in\" x=\"0\" y=\"0\" width=\"1\" "
      "height=\"1\"/></g>"));
  ASSERT_TRUE(f.model.masterNudgeSelection({"1", "2"}, 10, 4));
  // The parent doubles its contents, so the offset of 10 and 4 is halved to 5 and 2 to look the
  // same on the page.
  EXPECT_EQ(f.attr("clipped", "transform"), "translate(5,2)");
  EXPECT_EQ(f.attr("clipped", "x"), "0");
  EXPECT_EQ(f.attr("cg", "transform"), "translate(10,4)");
  // The clipped group moves as a whole, so its child keeps its own position.
  EXPECT_EQ(f.attr("in", "x"), "0");
}

// Naming either half is enough, so the loop deletes by the frame's nid and then by the text's,
// each time in a fresh document.
TEST(SkiaModelDelete, an_area_text_and_its_frame_go_together) {
  for (const char* nid : {"1", "2"}) {
    ModelFixture f(in_layer(kAreaPair));
    ASSERT_TRUE(f.model.masterDeleteSelection({nid}));
    EXPECT_EQ(f.node("t"), nullptr) << nid;
    EXPECT_EQ(f.node("f"), nullptr) << nid;
    EXPECT_NE(f.node("lone"), nullptr);
    EXPECT_TRUE(f.model.masterSelectionNids().empty());
    EXPECT_EQ(f.model.undoLabel(), "Delete Elements");
    ASSERT_TRUE(f.model.undo());
    EXPECT_NE(f.node("t"), nullptr);
  }
  ModelFixture f(in_layer(kAreaPair));
  EXPECT_FALSE(f.model.masterDeleteSelection({"404"}));
  // A deletion that finds nothing must not leave an empty step in the history.
  EXPECT_FALSE(f.model.canUndo());
}

TEST(SkiaModelDuplicate, copies_stay_on_top_and_the_sources_move_by_the_offset) {
  ModelFixture f(in_layer(kAreaPair));
  // No offset is passed, and the default moves the source from 10 to 30. The returned nid is that
  // of the source, not of the copy.
  const std::vector<std::string> result = f.model.masterDuplicateSelection({"3"});
  EXPECT_EQ(result, std::vector<std::string>{"3"});
  EXPECT_EQ(f.model.undoLabel(), "Clone Elements");
  EXPECT_EQ(f.attr("lone", "x"), "30");
  EXPECT_EQ(f.attr("lone", "y"), "30");
  // This refers into the layer's children, which the undo below changes, so the last check asks
  // the layer again.
  const svgscene::Node& top = f.node("L1")->children.back();
  EXPECT_EQ(top.attr("x"), "10");
  // The copy takes over the position but needs an id and a nid of its own, since both are used to
  // address single elements.
  EXPECT_NE(top.attr("id"), "lone");
  EXPECT_FALSE(top.attr("data-wexo-nid").empty());
  EXPECT_NE(top.attr("data-wexo-nid"), "3");
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(f.attr("lone", "x"), "10");
  EXPECT_EQ(f.node("L1")->children.back().attr("id"), "lone");
}

TEST(SkiaModelDuplicate, copied_pairs_and_threads_link_to_their_copies) {
  ModelFixture f(in_layer(std::string(kAreaPair) +
                          "<text id=\"a\" data-wexo-nid=\"7\" data-wexo-thread-next=\"#b\">a</text>"
                          "<text id=\"b\" data-wexo-nid=\"8\" data-wexo-thread-next=\"c\">b</text>"));
  // Three nids go in and three come out, although the frame is copied along with its text and four
  // nodes are added.
  ASSERT_EQ(f.model.masterDuplicateSelection({"2", "7", "8"}, 0, 0).size(), 3u);
  const svgscene::Node* layer = f.node("L1");
  const std::size_t n = layer->children.size();
  // The copies are the last four children, in the order of their sources: frame, text and the two
  // threaded texts.
  const svgscene::Node& frame_copy = layer->children[n - 4];
  const svgscene::Node& text_copy = layer->children[n - 3];
  const svgscene::Node& a_copy = layer->children[n - 2];
  const svgscene::Node& b_copy = layer->children[n - 1];
  EXPECT_EQ(frame_copy.attr("data-wexo-area-text"), "#" + text_copy.attr("id"));
  EXPECT_EQ(text_copy.attr("data-wexo-area-shape"), "#" + frame_copy.attr("id"));
  // Links between copied elements are turned to the copies; left alone, the copied text would run
  // on into the original thread.
  EXPECT_EQ(a_copy.attr("data-wexo-thread-next"), "#" + b_copy.attr("id"));
  EXPECT_FALSE(b_copy.find_attr("data-wexo-thread-next"));  // "c" was not copied
}

// Covers two places for a clip path: one in the layer's definitions, outside the copied rect, and
// one in definitions that are copied along with their group.
TEST(SkiaModelDuplicate, copies_get_their_own_clip_paths_and_references_into_the_copy) {
  ModelFixture f(in_layer(
      "<defs id=\"d\"><clipPath id=\"outer\"><rect width=\"5\" height=\"5\"/></clipPath></defs>"
      "<rect id=\"clipped\" data-wexo-nid=\"1\" clip-path=\"url('#outer')\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"
      "<g id=\"box\" data-wexo-nid=\"2\"><defs><linearGradient id=\"grad\"/><clipPath id=\"inner\"><rect "
      "width=\"1\" height=\"1\"/></clipPath></defs>"
      "<rect id=\"filled\" fill=\"url(#grad)\" clip-path=\"url(#inner)\" x=\"0\" y=\"0\" width=\"9\" "
      "height=\"9\"/></g>"));
  ASSERT_EQ(f.model.masterDuplicateSelection({"1", "2"}, 0, 0).size(), 2u);
  // Only the outer clip path is added here, hence two children. The inner one stays within the
  // copied group.
  const svgscene::Node* defs = f.node("d");
  ASSERT_EQ(defs->children.size(), 2u);
  const std::string clip_copy = defs->children[1].attr("id");
  EXPECT_NE(clip_copy, "outer");
  const svgscene::Node* layer = f.node("L1");
  const std::size_t n = layer->children.size();
  // The source writes its reference with quotes inside the brackets. The copy's is written without
  // them and names the new clip path.
  EXPECT_EQ(layer->children[n - 2].attr("clip-path"), "url(#" + clip_copy + ")");
  const svgscene::Node& box_copy = layer->children[n - 1];
  // The group's copy brings its own definitions under new ids. Its gradient and clip references
  // must follow, or the copy would depend on the original group.
  const svgscene::Node& copy_defs = box_copy.children[0];
  const std::string grad_copy = copy_defs.children[0].attr("id");
  const std::string inner_copy = copy_defs.children[1].attr("id");
  EXPECT_NE(grad_copy, "grad");
  EXPECT_EQ(box_copy.children[1].attr("fill"), "url(#" + grad_copy + ")");
  EXPECT_EQ(box_copy.children[1].attr("clip-path"), "url(#" + inner_copy + ")");
  EXPECT_EQ(f.attr("filled", "fill"), "url(#grad)");  // the source keeps its own
}

TEST(SkiaModelDuplicate, the_offset_of_a_source_moved_by_transform_is_taken_into_its_parents_units) {
  ModelFixture f(in_layer(
      "<defs><clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath></defs>"
      "<g transform=\"scale(2)\"><rect id=\"clipped\" data-wexo-nid=\"1\" clip-path=\"url(#c)\" x=\"0\" y=\"0\" "
      "width=\"4\" height=\"4\"/></g>"));
  // The clipped source moves by a transform inside a parent scaled by 2, so the offset of 20
  // becomes a translation of 10.
  ASSERT_FALSE(f.model.masterDuplicateSelection({"1"}, 20, 20).empty());
  EXPECT_EQ(f.attr("clipped", "transform"), "translate(10,10)");
}

}  // namespace

namespace {

TEST(SkiaModelDuplicate, an_element_listed_with_its_group_is_copied_once_inside_the_group_copy) {
  korvi::testing::ModelFixture f(korvi::testing::in_layer(
      "<g id=\"grp\" data-wexo-nid=\"1\"><rect id=\"inner\" data-wexo-nid=\"2\" x=\"0\" y=\"0\" width=\"1\" "
      "height=\"1\"/></g>"));
  // The child is listed before its group, so its ancestor is not yet known from the list order.
  // Both nids are returned, although only the group is copied.
  ASSERT_EQ(f.model.masterDuplicateSelection({"2", "1"}, 5, 0).size(), 2u);
  const svgscene::Node* layer = f.node("L1");
  EXPECT_EQ(layer->children.size(), 3u);  // title, group, one copy of the group
  EXPECT_EQ(f.node("grp")->children.size(), 1u);
  // The child moves once, with its group, and not a second time for its own entry, which would
  // give 10.
  EXPECT_EQ(f.attr("inner", "x"), "5");
}

}  // namespace

}  // namespace skiabridge
