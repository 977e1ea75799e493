/*
 * Checks area text that flows around other objects. The text lists the objects' ids in
 * data-wexo-wrap-targets, and each object names the text in data-wexo-wrap-text, so making and
 * releasing a wrap must change both ends together. Both go through a TextEditor and leave its step
 * open until flush. A reflow hook, once installed, lays the text out again inside the transaction
 * that moves one of its objects.
 */
#include "vector-engine/text/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/area_text_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/area_text.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_threads.h"

namespace svgscene {
namespace {

using testing::frame_lines;
using testing::SceneFixture;

// At half an em a character is 10 wide, so a line of 100 holds ten: "aaaa bbbb" takes nine and a
// third word would need fourteen.
const char* kText =
    R"(<text id="t" font-size="20" data-wexo-area="100,200" data-wexo-text="aaaa bbbb cccc dddd eeee"/>)";

// Keeps the order and any repeats of the names, which the test of making a wrap relies on.
std::vector<std::uint64_t> ids_of(const SceneFixture& f, const std::vector<const char*>& names) {
  std::vector<std::uint64_t> ids;
  for (const char* name : names) ids.push_back(f.id(name));
  return ids;
}

// The first flag asks for exactly one area text plus at least one object, in any order. Character
// styles or a paragraph engine on the text rule it out, and the styled case shows that the
// attribute counts even when empty. The second flag is set from either end of an existing wrap.
TEST(TextWrap, caps_ask_for_one_plain_area_text_and_objects) {
  SceneFixture f(std::string(kText) + R"(<rect id="r" width="10" height="10"/><g id="g"/>
      <text id="t2" data-wexo-area="50,50"/><text id="pt">x</text>
      <text id="styled" data-wexo-area="50,50" data-wexo-charstyles=""/>
      <text id="engine" data-wexo-area="50,50" data-wexo-para-engine="skia"/>
      <text id="wrapping" data-wexo-area="50,50" data-wexo-wrap-targets="w"/><rect id="w" data-wexo-wrap-text="#wrapping"/>)");
  struct Case {
    std::vector<const char*> ids;
    TextWrapCaps caps;
  } cases[] = {
      {{"t", "r"}, {true, false}},
      {{"r", "g", "t"}, {true, false}},
      {{"t"}, {false, false}},
      {{"t", "r", "t2"}, {false, false}},
      {{"t", "r", "pt"}, {false, false}},
      {{"styled", "r"}, {false, false}},
      {{"engine", "r"}, {false, false}},
      {{"w"}, {false, true}},
      {{"wrapping"}, {false, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(text_wrap_caps(f.scene, ids_of(f, c.ids)), c.caps) << c.ids[0];
  // One linked object in the selection is enough to find the text. The object's "#wrapping"
  // resolves as a plain id would; 0 means that no object is linked.
  EXPECT_EQ(wrapped_text_of(f.scene, ids_of(f, {"r", "w"})), f.id("wrapping"));
  EXPECT_EQ(wrapped_text_of(f.scene, ids_of(f, {"t", "r"})), 0u);
}

TEST(TextWrap, make_links_the_objects_and_flows_the_lines_around_them) {
  SceneFixture f(std::string(kText) + R"(<rect id="r" x="50" y="0" width="50" height="30"/>
      <text id="t2" data-wexo-area="50,50"/><g id="g"><rect x="0" y="150" width="10" height="10"/></g>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.area_measure = testing::half_em;
  // The list holds r twice, another area text and the text itself. Only the objects are linked,
  // once each and in the order given, which leaves "r g".
  ASSERT_TRUE(text_wrap_make(ed, ids_of(f, {"r", "r", "t2", "t", "g"})));
  EXPECT_EQ(f.scene.history.size(), 0u);  // the step stays open
  ed.flush();
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Make Text Wrap");
  EXPECT_EQ(f.attr("t", "data-wexo-wrap-targets"), "r g");
  // The call names no distance, so this is the one a new wrap writes itself.
  EXPECT_EQ(f.attr("t", "data-wexo-wrap-offset"), "6");
  EXPECT_EQ(f.attr("r", "data-wexo-wrap-text"), "t");
  EXPECT_EQ(f.attr("g", "data-wexo-wrap-text"), "t");
  EXPECT_FALSE(f.has("t2", "data-wexo-wrap-text"));
  // The first lines keep left of the rectangle (50 minus the offset of 6).
  EXPECT_EQ(frame_lines(f.scene, "t")[0], "aaaa");

  // The same objects in the same order would change nothing, so the call is refused and opens no
  // step.
  EXPECT_FALSE(text_wrap_make(ed, ids_of(f, {"r", "g"})));
  EXPECT_FALSE(ed.tx.has_value());
  // Another area text is no object to wrap around, so this list is empty in effect.
  EXPECT_FALSE(text_wrap_make(ed, ids_of(f, {"t2"})));
}

TEST(TextWrap, objects_without_ids_get_fresh_ones) {
  SceneFixture f(R"(<text font-size="20" data-wexo-area="100,200" data-wexo-text="x"/><rect width="5" height="5"/>)");
  const std::uint64_t text = f.scene.root.children[0].children[0].id;
  const std::uint64_t rect = f.scene.root.children[0].children[1].id;
  TextEditor ed(f.scene, text);
  ed.area_measure = testing::half_em;
  // Both ends refer to each other by id, so the text and the rectangle each need one, and the two
  // must differ.
  ASSERT_TRUE(text_wrap_make(ed, {rect}));
  const std::string text_id = element_id(f.scene, text);
  const std::string rect_id = element_id(f.scene, rect);
  EXPECT_FALSE(text_id.empty());
  EXPECT_FALSE(rect_id.empty());
  EXPECT_NE(text_id, rect_id);
  EXPECT_EQ(f.scene.find(text)->attr("data-wexo-wrap-targets"), rect_id);
  EXPECT_EQ(f.scene.find(rect)->attr("data-wexo-wrap-text"), text_id);
}

// An object dropped from the wrap list no longer names the text, so that
// selecting it does not offer to release a wrap it is not part of.
TEST(TextWrap, objects_left_out_of_a_new_wrap_lose_their_back_link) {
  SceneFixture f(std::string(kText) + R"(<rect id="r" width="5" height="5"/><rect id="s" width="5" height="5"/>
      <rect id="other" width="5" height="5" data-wexo-wrap-text="elsewhere"/>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.area_measure = testing::half_em;
  ASSERT_TRUE(text_wrap_make(ed, ids_of(f, {"r", "s"})));
  ed.flush();
  // s is left out of the new list. The other rectangle still names a different text, and its link
  // is overwritten.
  ASSERT_TRUE(text_wrap_make(ed, ids_of(f, {"r", "other"})));
  ed.flush();
  EXPECT_EQ(f.attr("t", "data-wexo-wrap-targets"), "r other");
  EXPECT_FALSE(f.has("s", "data-wexo-wrap-text"));
  EXPECT_EQ(f.attr("other", "data-wexo-wrap-text"), "t");
  EXPECT_EQ(wrapped_text_of(f.scene, ids_of(f, {"s"})), 0u);
  // The back link of s was cleared in the same step as the new list, so a single undo brings it
  // back.
  f.scene.undo();
  EXPECT_EQ(f.attr("s", "data-wexo-wrap-text"), "t");
}

TEST(TextWrap, release_drops_the_named_objects_or_all) {
  const std::string markup = R"(<text id="t" font-size="20" data-wexo-area="100,200" data-wexo-text="x"
      data-wexo-wrap-targets="a, #b" data-wexo-wrap-offset="6"/>
      <rect id="a" width="5" height="5" data-wexo-wrap-text="t"/><rect id="b" width="5" height="5" data-wexo-wrap-text="t"/>
      <rect id="c" width="5" height="5"/>)";
  {
    SceneFixture f(markup);
    TextEditor ed(f.scene, f.id("t"));
    ed.area_measure = testing::half_em;
    // c is not among the targets, so there is nothing to release.
    EXPECT_FALSE(text_wrap_release(ed, ids_of(f, {"c"})));
    ASSERT_TRUE(text_wrap_release(ed, ids_of(f, {"b"})));
    ed.flush();
    // The list was written "a, #b"; comma and hash are understood when b is looked up and gone
    // from the list written back.
    EXPECT_EQ(f.attr("t", "data-wexo-wrap-targets"), "a");
    EXPECT_EQ(f.attr("t", "data-wexo-wrap-offset"), "6");
    EXPECT_FALSE(f.has("b", "data-wexo-wrap-text"));
    EXPECT_EQ(f.attr("a", "data-wexo-wrap-text"), "t");
    EXPECT_EQ(f.scene.history.back().label, "Release Text Wrap");
  }
  {
    SceneFixture f(markup);
    TextEditor ed(f.scene, f.id("t"));
    ed.area_measure = testing::half_em;
    // An empty list means every object. With no target left the offset goes as well, whereas
    // releasing b alone kept it.
    ASSERT_TRUE(text_wrap_release(ed, {}));
    for (const char* attr : {"data-wexo-wrap-targets", "data-wexo-wrap-offset"}) EXPECT_FALSE(f.has("t", attr));
    for (const char* id : {"a", "b"}) EXPECT_FALSE(f.has(id, "data-wexo-wrap-text"));
    EXPECT_FALSE(text_wrap_release(ed, {}));
  }
}

TEST(TextWrap, moving_a_wrap_object_lays_its_text_out_in_the_same_step) {
  // The rectangle starts at 200, to the right of the 100 wide frame, so at first the wrap takes no
  // room from the lines.
  SceneFixture f(std::string(kText) + R"(<rect id="r" x="200" y="0" width="50" height="30"/>)");
  {
    TextEditor ed(f.scene, f.id("t"));
    ed.area_measure = testing::half_em;
    // There is no flush here: the step closes as the editor goes out of scope, and it is the first
    // of the two counted below.
    ASSERT_TRUE(text_wrap_make(ed, ids_of(f, {"r"})));
  }
  EXPECT_EQ(frame_lines(f.scene, "t")[0], "aaaa bbbb");
  install_area_wrap_reflow(testing::half_em);
  Transaction move = f.scene.begin("Move");
  move.set_attr(f.id("r"), "x", "50");
  // The commit runs the hook, which adds the new lines to the move itself. At x = 50 the rectangle
  // leaves 44 units, room for "aaaa" alone.
  f.scene.commit(move);
  // The hook is shared beyond this scene, so it is cleared before later tests commit anything.
  set_area_text_reflow_hook({});
  EXPECT_EQ(frame_lines(f.scene, "t")[0], "aaaa");
  ASSERT_EQ(f.scene.history.size(), 2u);
  // One undo puts back both the rectangle and the lines, since they were one step.
  f.scene.undo();
  EXPECT_EQ(frame_lines(f.scene, "t")[0], "aaaa bbbb");
  EXPECT_EQ(f.attr("r", "x"), "200");

  // The reflow refuses an editor with its own open step.
  TextEditor busy(f.scene, f.id("t"));
  busy.area_measure = testing::half_em;
  busy.ensure_tx();
  Transaction other = f.scene.begin("x");
  EXPECT_FALSE(area_wrap_reflow_fn(busy, other));
}

}  // namespace
}  // namespace svgscene
