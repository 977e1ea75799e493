/*
 * Builds small SVG scenes, commits attribute edits or removals through a Transaction, and checks
 * what the commit adds by itself. An area text that names a frame rect has that rect fitted to its
 * box inside the same undo step. A text that lists wrap targets is handed to the reflow callback
 * when a target, or a group holding one, changes. The callback is registered through a free
 * function and not on the scene, so tests that install one must also clear it. The last tests
 * check the number writer and the predicates directly.
 */
#include "vector-engine/text/area_text.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/test_trees.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {
namespace {

using testing::by_element_id;

// The default frame lies half a unit inside the text box: a text at 10,20 with area 200,100 gives
// a rect at 10.5,20.5 sized 199 by 99. So "200,100" starts out fitted, and another valid area
// shows up as a changed width or height after the next fit. With frame_elsewhere the rect moves to
// a sibling group and no longer shares the text's parent.
std::string area_doc(const std::string& area, const std::string& frame_tag = "rect",
                     const std::string& frame_owner = "t1", bool frame_elsewhere = false) {
  std::string frame = "<" + frame_tag + " id='f1' x='10.5' y='20.5' width='199' height='99' data-wexo-area-text='#" +
                      frame_owner + "'/>";
  return "<svg><g id='layer'><text id='t1' x='10' y='20' data-wexo-area='" + area +
         "' data-wexo-area-shape='#f1'>Hi</text>" + (frame_elsewhere ? "" : frame) + "<rect id='other'/></g>" +
         (frame_elsewhere ? "<g>" + frame + "</g>" : "") + "</svg>";
}

class AreaFrames : public ::testing::Test {
 protected:
  void load(const std::string& text) { scene_ = std::make_unique<Scene>(parse_svg(text)); }
  // The lookup result is dereferenced unchecked, so the id must exist in the loaded document.
  std::uint64_t id(std::string_view element_id) { return by_element_id(scene_->root, element_id)->id; }
  std::string frame(const char* name) { return by_element_id(scene_->root, "f1")->attr(name); }
  // Each call is one commit. An empty optional removes the attribute.
  void edit(const char* element_id, const char* name, std::optional<std::string_view> value) {
    Transaction txn = scene_->begin("Edit");
    txn.set_attr(id(element_id), name, value);
    scene_->commit(txn);
  }
  std::unique_ptr<Scene> scene_;
};

TEST_F(AreaFrames, moving_the_text_moves_its_frame_in_the_same_step) {
  load(area_doc("200,100"));
  edit("t1", "x", "20");
  EXPECT_EQ(frame("x"), "20.5");
  EXPECT_EQ(frame("y"), "20.5");
  EXPECT_EQ(scene_->history.size(), 1u);
  // The two changes are the text's x and the frame's x. The frame's y already fits at 20.5, so no
  // edit is recorded for it.
  EXPECT_EQ(scene_->history[0].changes.size(), 2u);
  scene_->undo();
  EXPECT_EQ(frame("x"), "10.5");
  EXPECT_EQ(by_element_id(scene_->root, "t1")->attr("x"), "10");
}

TEST_F(AreaFrames, frames_placed_by_the_caller_are_not_fitted_again) {
  load(area_doc("300,150"));
  Transaction txn = scene_->begin("position");
  // Must be set before the commit, which is when frames are fitted. Without it the width would
  // become 299 and add further changes to the step.
  txn.frames_placed = true;
  txn.set_attr(id("t1"), "x", "20");
  txn.set_attr(id("f1"), "x", "20.5");
  scene_->commit(txn);
  EXPECT_EQ(frame("x"), "20.5");
  EXPECT_EQ(frame("width"), "199") << "the area box says 299, the caller kept 199";
  EXPECT_EQ(scene_->history.back().changes.size(), 2u);
}

TEST_F(AreaFrames, frame_size_follows_the_area_box) {
  // A fitted side is the area side minus 1, held to at least 1 and rounded to hundredths: 0.5
  // gives 1 and 99.125 gives 98.13. A side that is zero or negative, a pair without a comma or a
  // pair with no second number leaves the frame at 199 by 99.
  struct Case {
    const char* area;
    const char* width;
    const char* height;
  } cases[] = {
      {"300,150", "299", "149"},
      {"0.5,0.5", "1", "1"},
      {"300.004,99.125", "299", "98.13"},
      {"0,100", "199", "99"},
      {"-5,100", "199", "99"},
      {"300 150", "199", "99"},
      {"300,", "199", "99"},
  };
  for (const Case& c : cases) {
    load(area_doc(c.area));
    // Moving the text is enough to refit the size as well as the position.
    edit("t1", "y", "21");
    EXPECT_EQ(frame("width"), c.width) << c.area;
    EXPECT_EQ(frame("height"), c.height) << c.area;
  }
}

TEST_F(AreaFrames, frames_that_do_not_belong_are_left_alone) {
  // Three reasons to leave a frame alone: it is an ellipse, it names another owner, or it has a
  // different parent from the text.
  for (const std::string& text : {area_doc("300,150", "ellipse"), area_doc("300,150", "rect", "someone"),
                                  area_doc("300,150", "rect", "t1", true)}) {
    load(text);
    edit("t1", "x", "50");
    EXPECT_EQ(frame("x"), "10.5") << text;
  }
  load(area_doc("300,150"));
  // The frame is stale from the start, 199 wide against a box of 300. An edit to an unrelated
  // sibling does not repair it, while an edit to the frame itself does, even one that only sets
  // its fill.
  edit("other", "x", "50");
  EXPECT_EQ(frame("width"), "199");
  edit("f1", "fill", "none");
  EXPECT_EQ(frame("width"), "299");
}

TEST_F(AreaFrames, near_values_are_not_rewritten_and_transforms_are_copied) {
  load(area_doc("200,100"));
  {
    Transaction txn = scene_->begin("Nudge");
    // The commit does run a fit for this frame, but 10.5000001 is close enough to the wanted 10.5
    // to be kept as typed.
    txn.set_attr(id("f1"), "x", "10.5000001");
    scene_->commit(txn);
  }
  EXPECT_EQ(frame("x"), "10.5000001");
  edit("t1", "transform", "rotate(5)");
  EXPECT_EQ(frame("transform"), "rotate(5)");
  // Removing the transform from the text removes it from the frame too, and does not leave an
  // empty attribute behind.
  edit("t1", "transform", std::nullopt);
  EXPECT_FALSE(by_element_id(scene_->root, "f1")->attr_opt("transform").has_value());
}

TEST(AreaEditNumber, hundredths_without_trailing_zeros) {
  Node frame = make_element("rect", {{"x", "1"}});
  std::vector<AttrEdit> queue;
  // 1.0000005 against the stored 1 counts as equal, so nothing is queued.
  area_edit_number(frame, "x", 1.0000005, queue);
  EXPECT_TRUE(queue.empty());
  // The node has no y and the queue does not alter it, so each of the five values gives an edit.
  // Both 0.004 and -0.004 round to "0", with no minus sign.
  for (double v : {12.5, 3.0, 0.004, -0.004, 2.345678}) area_edit_number(frame, "y", v, queue);
  ASSERT_EQ(queue.size(), 5u);
  EXPECT_EQ(*queue[0].value, "12.5");
  EXPECT_EQ(*queue[1].value, "3");
  EXPECT_EQ(*queue[2].value, "0");
  EXPECT_EQ(*queue[3].value, "0");
  EXPECT_EQ(*queue[4].value, "2.35");
}

class WrapReflow : public AreaFrames {
 protected:
  void SetUp() override {
    // The lambda captures this fixture, so TearDown has to clear the callback before the fixture
    // is destroyed.
    set_area_text_reflow_hook([this](Scene&, Transaction& txn, std::uint64_t text) {
      reflowed_.push_back(text);
      // The running count makes each written value new, so the edit is a real change that can be
      // counted in the history.
      txn.set_attr(text, "data-wexo-laid-out", std::to_string(reflowed_.size()));
      return true;
    });
    // The target list mixes separators (comma with tab, space), ids with and without '#', and
    // '#gone', which matches no element and must not disturb the others.
    load(
        "<svg><g id='obstacles'><rect id='rock'/></g><rect id='tree'/>"
        "<text id='flow' data-wexo-area='100,100' data-wexo-wrap-targets='#rock,\ttree #gone'>x</text>"
        "<text id='plain' data-wexo-area='100,100'>y</text></svg>");
  }
  void TearDown() override { set_area_text_reflow_hook({}); }
  std::vector<std::uint64_t> reflowed_;
};

TEST_F(WrapReflow, moving_a_target_or_its_group_lays_the_text_out_again) {
  ASSERT_TRUE(has_area_text_reflow_hook());
  edit("tree", "x", "5");
  // The edited group is not a target itself, but it contains 'rock', which is.
  edit("obstacles", "transform", "translate(5)");
  ASSERT_EQ(reflowed_.size(), 2u);
  EXPECT_EQ(reflowed_[0], id("flow"));
  // The callback's edits join the same undo step.
  EXPECT_EQ(scene_->history.back().changes.size(), 2u);
  // This text lists no wrap targets, so editing it does not reach the callback.
  edit("plain", "x", "5");
  EXPECT_EQ(reflowed_.size(), 2u);

  Transaction removal = scene_->begin("Delete");
  // Deleting a target counts as a change to it and triggers a third layout.
  removal.remove(id("rock"));
  scene_->commit(removal);
  EXPECT_EQ(reflowed_.size(), 3u);
}

TEST(AreaTextHook, commits_without_a_callback_do_not_fail) {
  set_area_text_reflow_hook({});
  EXPECT_FALSE(has_area_text_reflow_hook());
  Scene scene(parse_svg("<svg><rect id='t'/><text data-wexo-area='1,1' data-wexo-wrap-targets='t'/></svg>"));
  Transaction txn = scene.begin("Move");
  // The rect is a wrap target, so this commit reaches the point where a callback would run. With
  // none set, the step is still recorded.
  txn.set_attr(scene.root.children[0].children[0].id, "x", "1");
  scene.commit(txn);
  EXPECT_EQ(scene.history.size(), 1u);
}

TEST(AreaTextPredicates, area_text_needs_both_attributes) {
  Document doc = parse_svg(
      "<g><text data-wexo-area='1,1' data-wexo-area-shape='f'/></g><text data-wexo-area='1,1'/>"
      "<rect data-wexo-area='1,1' data-wexo-area-shape='f'/>");
  EXPECT_TRUE(is_framed_area_text(doc.root.children[0].children[0]));
  // This predicate searches below the node it is given: the framed text sits two levels under the
  // root. The second child has an area but no shape, so it fails, and a rect carrying both
  // attributes does not count as text.
  EXPECT_TRUE(has_framed_area_text(doc.root));
  EXPECT_FALSE(has_framed_area_text(doc.root.children[1]));
  EXPECT_FALSE(is_framed_area_text(doc.root.children[2]));
}

}  // namespace
}  // namespace svgscene
