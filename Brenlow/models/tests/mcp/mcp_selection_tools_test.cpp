// "bq_select" on a real raster model: each action one History step with
// its selection answer, the readers' limits, and the refusals word for word.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_selection_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Each test starts from the base fixture's model plus a red block whose hard edge gives the wand a
// region to find. The tool function is called directly on the model, so no server or catalogue
// takes part.
class SelectTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    // A red block at the top-left corner: (0, 0) to (10, 5).
    paint({0, 0, 10, 5}, 0xFF0000);
  }
  json select(const json& args) { return mcp_select_tool(*model, args); }
  // The "x" is filler, as only the bounds are taken out of the result.
  json bounds() const { return mcp_selection_result(*model, "x")["selection_bounds"]; }
};

// The rows run in order on one model, so a row starts from the selection the row before it left.
// The "Add" row needs the marquee above it, and "inverse" needs the wand's block.
TEST_F(SelectTool, each_action_is_one_step_with_its_answer) {
  struct Case {
    json args;
    std::string step;
    json bounds;
  };
  // "Add" joins x 2 to 12 and y 3 to 9 with x and y 20 to 25, so the bounds are 2 to 25 by 3 to
  // 25, or 23 by 22. "union" is not taken as a way to combine, and the new rectangle replaces the
  // old. The lasso is 9 wide and not 10: in its top row the slanted edge lies at x 10.375, left of
  // the pixel centre at 10.5. The inverse of the corner block still touches all four canvas edges,
  // hence the full 40 by 30.
  const Case cases[] = {
      {{{"action", "ALL"}}, "Select All", mcp_rect_result(0, 0, 40, 30)},
      {{{"action", "rect"}, {"x", 2}, {"y", 3}, {"width", 10}, {"height", 6}, {"anti_alias", false}},
       "Rectangular Marquee", mcp_rect_result(2, 3, 10, 6)},
      {{{"action", "rect"}, {"x", 20}, {"y", 20}, {"width", 5}, {"height", 5}, {"combine", "Add"}, {"anti_alias", false}},
       "Rectangular Marquee", mcp_rect_result(2, 3, 23, 22)},
      {{{"action", "rect"}, {"x", 20}, {"y", 20}, {"width", 5}, {"height", 5}, {"combine", "union"}, {"anti_alias", false}},
       "Rectangular Marquee", mcp_rect_result(20, 20, 5, 5)},
      {{{"action", "ellipse"}, {"x", 4}, {"y", 4}, {"width", 8}, {"height", 6}, {"anti_alias", false}}, "Elliptical Marquee",
       mcp_rect_result(4, 4, 8, 6)},
      {{{"action", "lasso"}, {"points", {{{"x", 1}, {"y", 1}}, {{"x", 11}, {"y", 1}}, {{"x", 1}, {"y", 9}}}},
        {"anti_alias", false}},
       "Lasso", mcp_rect_result(1, 1, 9, 8)},
      {{{"action", "wand"}, {"x", 3.9}, {"y", 2}, {"tolerance", 10}, {"anti_alias", false}}, "Magic Wand",
       mcp_rect_result(0, 0, 10, 5)},
      {{{"action", "inverse"}}, "Inverse", mcp_rect_result(0, 0, 40, 30)},
  };
  for (const Case& c : cases) {
    const json reply = one_step(c.step, [&] { return select(c.args); });
    EXPECT_EQ(reply["selection_bounds"], c.bounds) << c.args.dump();
    EXPECT_EQ(reply["has_selection"], !c.bounds.is_null());
    // The five keys are ok, step, has_selection, selection_bounds and undo_label, so a key added
    // to the reply fails here.
    EXPECT_EQ(reply.size(), 5u);
  }
  // Deselect and Reselect, checked by step and outline; undo of Deselect
  // gives back Reselect's memory too.
  const std::int64_t cursor = model->undoCursor();
  const json none = select({{"action", "none"}});
  EXPECT_EQ(none, (json{{"ok", true}, {"step", "Deselect"}, {"has_selection", false}, {"selection_bounds", nullptr},
                        {"undo_label", "Deselect"}}));
  // Reselect brings back the outline Deselect dropped, which is the one the "inverse" row left.
  const json again = select({{"action", "reselect"}});
  EXPECT_EQ(again["selection_bounds"], mcp_rect_result(0, 0, 40, 30)) << again.dump();
  EXPECT_EQ(model->undoCursor(), cursor + 2);
  // The first undo takes back Reselect and leaves nothing selected; the second takes back Deselect
  // and returns the outline.
  ASSERT_TRUE(model->undo());
  EXPECT_FALSE(model->selection().hasSelection());
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(bounds(), mcp_rect_result(0, 0, 40, 30));
}

TEST_F(SelectTool, outline_changes_work_on_the_selection) {
  std::string error;
  // The start selection is set on the model itself, outside the tool. It lies wholly inside the
  // red block.
  ASSERT_TRUE(model->selection().selectRect({2, 1, 4, 3}, 0, 0, false, &error)) << error;
  one_step("Grow", [&] { return select({{"action", "grow"}, {"tolerance", 5}, {"anti_alias", false}}); });
  ASSERT_TRUE(model->selection().selectRect({12, 12, 10, 10}, 0, 0, false, &error)) << error;
  // "FRINGE" is another name for the border action, matched without regard to case; the step is
  // still called "Border".
  const json border = one_step("Border", [&] { return select({{"action", "FRINGE"}, {"border_width", 2}}); });
  EXPECT_EQ(border["has_selection"], true);
  one_step("Feather", [&] { return select({{"action", "feather"}, {"radius", 2}}); });
  ASSERT_TRUE(model->selection().selectRect({10, 8, 6, 4}, 0, 0, false, &error)) << error;
  // Three pixels are added on each side: 10 - 3 = 7, 8 - 3 = 5, 6 + 6 = 12 and 4 + 6 = 10.
  const json grown = one_step("Expand", [&] { return select({{"action", "expand"}, {"by", 3}}); });
  EXPECT_EQ(grown["selection_bounds"], mcp_rect_result(7, 5, 12, 10)) << grown.dump();
  // This works on the expanded outline: 7 + 4 = 11, 5 + 4 = 9, 12 - 8 = 4 and 10 - 8 = 2.
  const json shrunk = one_step("Contract", [&] { return select({{"action", "Contract"}, {"by", 4}}); });
  EXPECT_EQ(shrunk["selection_bounds"], mcp_rect_result(11, 9, 4, 2)) << shrunk.dump();
  const json layer = one_step("Load Selection", [&] { return select({{"action", "layer_transparency"}}); });
  EXPECT_EQ(layer["selection_bounds"], mcp_rect_result(0, 0, 40, 30)) << "the opaque background";
}

TEST_F(SelectTool, refusals_come_before_the_facade_and_say_why) {
  // A zero width and a number given as a string get the same message as a missing value. Three
  // bare numbers do not count as vertices, while an object with a string x does count and is
  // refused by the later check. Action names are echoed in lower case when known. The "no
  // selection" row relies on nothing having been selected in this test.
  const std::pair<json, std::string> refusals[] = {
      {json::object(), "bq_select: unknown action ''."},
      {{{"action", "circle"}}, "bq_select: unknown action 'circle'."},
      {{{"action", "rect"}, {"x", 1}, {"y", 1}, {"width", 0}, {"height", 4}}, "bq_select rect: x, y, width, height are required."},
      {{{"action", "rect"}, {"x", "1"}, {"y", 1}, {"width", 3}, {"height", 4}}, "bq_select rect: x, y, width, height are required."},
      {{{"action", "Ellipse"}, {"x", 1}, {"y", 1}, {"width", 3}}, "bq_select ellipse: x, y, width, height are required."},
      {{{"action", "lasso"}, {"points", {{{"x", 1}, {"y", 1}}, {{"x", 3}, {"y", 1}}}}},
       "bq_select lasso: `points` needs at least 3 {x, y} vertices."},
      {{{"action", "lasso"}, {"points", {1, 2, 3}}}, "bq_select lasso: `points` needs at least 3 {x, y} vertices."},
      {{{"action", "lasso"}, {"points", {{{"x", 1}, {"y", 1}}, {{"x", "3"}, {"y", 1}}, {{"x", 1}, {"y", 4}}}}},
       "bq_select lasso: every point needs numeric x and y."},
      {{{"action", "wand"}, {"x", 3}}, "bq_select wand: x and y are required."},
      {{{"action", "expand"}}, "bq_select expand: `by` must be 1\u2026500 pixels."},
      {{{"action", "contract"}, {"by", 501}}, "bq_select contract: `by` must be 1\u2026500 pixels."},
      {{{"action", "expand"}, {"by", 2}}, "bq_select expand: expand: no selection"},
      {{{"action", "wand"}, {"x", 300}, {"y", 1}}, "bq_select wand: The point lies outside the canvas."},
  };
  for (const auto& c : refusals) refused(c.second, [&] { return select(c.first); });
}

}  // namespace
}  // namespace brenlow
