/*
 * Checks caret placement, clicks, vertical movement and selection rectangles in wrapped area text.
 * The tests share one 24-character text that breaks into three lines, so expected positions follow
 * from simple arithmetic. Layout queries depend on area_measure, which is why some tests query
 * before setting it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/area_text_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// Characters are 10 wide at size 20, ten to a line of the 100-wide frame;
// baselines at 16, 40 and 64.
SceneFixture area(const std::string& extra = "") {
  // The lines start at characters 0, 10 and 20. Each break swallows a space, so the first two
  // lines are 90 wide and the last is 40.
  return SceneFixture(R"(<text id="t" font-size="20" data-wexo-area="100,200" )" + extra +
                      R"( data-wexo-text="abcd efgh ijkl mnop qrst"/>)");
}

// Expected values are x, top and height. The top is the baseline minus 16, so caret 12, two
// characters into the second line, gives 20 and 40 - 16 = 24.
TEST(TextEditorCaret, the_caret_sits_on_its_line_after_the_width_before_it) {
  struct Case {
    const char* attrs;
    std::size_t caret;
    CaretRect expected;
  } cases[] = {
      {"", 2, {20, 0, 20}},
      {"", 12, {20, 24, 20}},
      {"", 24, {40, 48, 20}},
      {R"(data-wexo-align="c")", 2, {25, 0, 20}},  // line 90 wide centred at 50
      {R"(data-wexo-align="r")", 0, {10, 0, 20}},
  };
  for (const Case& c : cases) {
    SceneFixture f = area(c.attrs);
    TextEditor ed(f.scene, f.id("t"));
    EXPECT_FALSE(ed.area_caret_rect().has_value());  // no measuring callback
    ed.area_measure = testing::half_em;
    ed.set_caret(c.caret);
    EXPECT_EQ(ed.area_caret_rect(), c.expected) << c.attrs << " " << c.caret;
  }
}

// The line is chosen by nearest baseline, then the boundary by nearest x. Points outside the text
// clamp to the ends of the line.
TEST(TextEditorCaret, clicks_find_the_nearest_line_and_boundary) {
  struct Case {
    const char* attrs;
    double x;
    double y;
    std::size_t expected;
  } cases[] = {
      {"", -30, 16, 0},
      {"", 500, 16, 9},
      {"", 14.9, 16, 1},
      {"", 15, 16, 2},  // halfway goes to the later boundary
      {"", 15, 28, 2},  // between two baselines: the upper line
      {"", 15, 28.1, 12},
      {"", 500, 900, 24},
      {R"(data-wexo-align="r")", 9, 16, 0},
      {R"(data-wexo-align="r")", 20, 16, 1},
      {R"(data-wexo-align="c")", 96, 16, 9},
  };
  for (const Case& c : cases) {
    SceneFixture f = area(c.attrs);
    TextEditor ed(f.scene, f.id("t"));
    ed.caret = 7;
    EXPECT_EQ(ed.area_hit_caret(c.x, c.y), 7u);  // no measuring callback: the caret
    ed.area_measure = testing::half_em;
    EXPECT_EQ(ed.area_hit_caret(c.x, c.y), c.expected) << c.attrs << " " << c.x << "," << c.y;
  }
}

TEST(TextEditorCaret, up_and_down_keep_the_column_and_leave_at_the_ends) {
  SceneFixture f = area();
  TextEditor ed(f.scene, f.id("t"));
  ed.area_measure = testing::half_em;
  // Column 3 sets the goal x to 30, which stays in force across consecutive moves. The second
  // argument extends the selection, leaving the anchor at 13.
  ed.set_caret(3);
  ed.area_move_vertical(true, false);
  EXPECT_EQ(ed.caret, 13u);
  ed.area_move_vertical(true, true);
  EXPECT_EQ(ed.caret, 23u);
  EXPECT_EQ(ed.anchor, 13u);
  ed.area_move_vertical(false, false);
  EXPECT_EQ(ed.caret, 13u);
  EXPECT_TRUE(ed.has_goal_x);
  EXPECT_DOUBLE_EQ(ed.goal_x, 30);
  // Moving down from the last line goes to the end of the text and drops the goal; up from the
  // first line goes to 0.
  ed.set_caret(21);
  ed.area_move_vertical(true, false);
  EXPECT_EQ(ed.caret, 24u);
  EXPECT_FALSE(ed.has_goal_x);
  ed.set_caret(5);
  ed.area_move_vertical(false, false);
  EXPECT_EQ(ed.caret, 0u);

  // A step of typing is committed before the caret moves.
  ed.insert_text("z");
  ed.area_move_vertical(true, false);
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_EQ(f.scene.history.size(), 1u);
}

TEST(TextEditorCaret, selections_give_one_rectangle_per_line_as_tall_as_its_type) {
  SceneFixture f = area();
  TextEditor ed(f.scene, f.id("t"));
  ed.area_measure = testing::half_em;
  EXPECT_TRUE(ed.area_selection_rects().empty());
  ed.set_selection(2, 22);
  // The space at the break is not covered, so the middle rectangle is 90 wide, not 100.
  EXPECT_EQ(ed.area_selection_rects(),
            (std::vector<TextRect>{{20, 0, 70, 20}, {0, 24, 90, 20}, {0, 48, 20, 20}}));
  // The list must have one entry per character before it is indexed. The enlarged character is 20
  // wide, so the first line just fills the frame: 20 + 8 * 10 = 100.
  ed.char_styles.assign(ed.count(), {});
  ed.char_styles[1] = {{"fs", "40"}};
  ed.set_selection(0, 12);
  EXPECT_EQ(ed.area_selection_rects(), (std::vector<TextRect>{{0, 0, 100, 40}, {0, 40, 20, 20}}));
}

}  // namespace
}  // namespace svgscene
