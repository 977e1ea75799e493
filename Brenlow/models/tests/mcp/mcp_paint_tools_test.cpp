// The clipboard and painting tools on a real raster model: drawn pixels,
// one History step per edit (Copy none), and the refusals.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_channel_tools.h"
#include "Brenlow/models/mcp/mcp_paint_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/tests/fake_pasteboard.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Runs the fill, clear, stroke, gradient, bucket and clipboard tools on a small raster model and
// reads pixels back to see what was drawn. Edits go through one_step with the expected History
// name, refusals through refused with the expected message. Foreground, background and window
// stand in for the editor's state and are passed to the tools through the window. The clipboard
// and the pattern are static state of SelectionJob that outlives a single test, so they are reset
// where a result depends on them.
class PaintTools : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    // Swapping in the fake keeps the tests off the system clipboard; clearing the image as well
    // lets the paste refusal start from an empty one.
    skiabridge::SelectionJob::setGeneralPasteboard(std::make_shared<skiabridge::testing::FakePasteboard>());
    skiabridge::SelectionJob::clearClipboardImage();
    window.visibleImageRect = [] { return std::array<double, 4>{0, 0, 40, 30}; };
  }
  void TearDown() override {
    // The image is cleared while the fake is still installed, and the base fixture is torn down
    // last.
    skiabridge::SelectionJob::clearClipboardImage();
    skiabridge::SelectionJob::setGeneralPasteboard(nullptr);
    MCPToolFixture::TearDown();
  }
  void select(const skiabridge::WexoDivuzRect& rect) {
    std::string error;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(model->selection().selectRect(rect, 0, 0, false, &error)) << error;
  }
};

TEST_F(PaintTools, fills_take_their_source_and_colour) {
  // The selection spans x 0 to 9, so (5, 5) must take the fill and (15, 5) must stay white.
  select({0, 0, 10, 10});
  foreground = 0x102030;
  background = 0x405060;
  struct Case {
    json args;
    std::uint32_t drawn;
  };
  // An explicit colour wins over `use`, and the unknown source "sepia" falls back to the
  // foreground. An Overlay blend on white would stay white, so that row also shows the mode is not
  // applied there.
  const Case cases[] = {
      {json::object(), 0x102030},
      {{{"use", "Background"}, {"color", "#00ff00"}}, 0x00FF00},
      {{{"use", "white"}, {"color", "#0000FF"}}, 0x0000FF},
      {{{"use", "sepia"}, {"mode", "overlay"}}, 0x102030},
      {{{"use", "black"}}, 0x000000},
  };
  for (const Case& c : cases) {
    one_step("Fill", [&] { return mcp_fill_tool(*model, c.args, window); });
    EXPECT_EQ(pixel(5, 5), c.drawn) << c.args.dump() << std::hex << " " << pixel(5, 5);
    EXPECT_EQ(pixel(15, 5), 0xFFFFFFu);
    // Undo brings the white back, so each case fills the same starting picture.
    EXPECT_TRUE(model->undo());
  }
  // 50 % of black over white.
  one_step("Fill", [&] { return mcp_fill_tool(*model, {{"use", "black"}, {"opacity", 50}}, window); });
  // Half of 255 is 127.5, and the expected result is 127 (0x7F), not 128.
  EXPECT_EQ(pixel(5, 5), 0x7F7F7Fu) << std::hex << pixel(5, 5);
}

TEST_F(PaintTools, clear_and_stroke_work_on_the_selection) {
  std::string error;
  const std::uint64_t layer = model->layers().newLayer("L", "normal", 255, &error);
  ASSERT_NE(layer, 0u) << error;
  paint({0, 0, 40, 30}, 0xFF0000);
  select({10, 10, 10, 10});
  one_step("Clear", [&] { return mcp_clear_tool(*model, window); });
  EXPECT_EQ(pixel(15, 15), 0xFFFFFFu);
  EXPECT_EQ(pixel(5, 5), 0xFF0000u);

  foreground = 0x0000FF;
  // The width 2.7 is cut to 2, and "centre" is taken although the refusal text spells it "center".
  // A centred band of 2 px on the left edge at x = 10 covers columns 9 and 10, so (10, 15) turns
  // blue while (15, 15) stays as it was.
  const json stroke = one_step("Stroke", [&] { return mcp_stroke_tool(*model, {{"width", 2.7}, {"location", "centre"}}, window); });
  EXPECT_EQ(stroke["width"], 2);
  EXPECT_EQ(pixel(10, 15), 0x0000FFu) << std::hex << pixel(10, 15);
  EXPECT_EQ(pixel(15, 15), 0xFFFFFFu);
}

TEST_F(PaintTools, refusals_before_anything_changes) {
  // A pattern left by another test in the same process would make the pattern fill succeed.
  skiabridge::SelectionJob::clearPattern();
  struct Case {
    const char* tool;
    json args;
    std::string error;
  };
  // These cases run with no selection, which the content-aware, clear and stroke messages depend
  // on.
  const Case cases[] = {
      {"fill", {{"use", "pattern"}}, "bq_fill: no pattern has been defined in this session (Edit \u25b8 Define Pattern)."},
      {"fill", {{"use", "content-aware"}}, "bq_fill: Content-Aware needs a selection (bq_select first)."},
      {"fill", {{"color", "red"}}, "bq_fill: 'red' is not a #rrggbb colour."},
      {"clear", json::object(), "bq_clear: there is no selection to clear."},
      {"stroke", json::object(),
       "bq_stroke: Edit \u25b8 Stroke paints a band along the SELECTION \u2014 make one first (bq_select rect / ellipse "
       "/ lasso / wand)."},
      {"gradient", {{"stops", {{{"offset", 0}, {"color", "#000000"}}}}}, "bq_gradient: a ramp needs at least two stops."},
      {"gradient", {{"stops", {{{"offset", 0}, {"color", "red"}}, {{"offset", 1}, {"color", "#ffffff"}}}}},
       "bq_gradient: every stop needs `color` as '#rrggbb'."},
      {"gradient", {{"stops", {{{"color", "#000000"}}, {{"offset", 1}, {"color", "#ffffff"}}}}},
       "bq_gradient: every stop needs `offset` (0\u20261)."},
      {"gradient", {{"from", {{"x", 0}, {"y", 0}}}, {"to", {{"x", 9}, {"y", 0}}}},
       "bq_gradient: a point-to-point drag is available headlessly only on a GREY target (a layer mask, an alpha "
       "channel or Quick Mask \u2014 bq_layer_mask target / bq_channels select). On the layer's pixels the drag lives "
       "in the canvas tool (fill_tools, pointer events) and has no headless entry: drop `from`/`to` and pass `angle` "
       "instead, which is the Gradient palette's own Apply."},
      {"bucket", {{"x", 3}}, "bq_bucket: `x` and `y` (the click point, document pixels) are required."},
      {"clipboard", json::object(), "bq_clipboard: unknown action ''."},
      {"clipboard", {{"action", "paste"}}, "bq_clipboard paste: the clipboard holds no image."},
  };
  for (const Case& c : cases) {
    // As a std::string the name is compared by its characters; comparing the const char* with a
    // literal would compare addresses.
    const std::string tool = c.tool;
    refused(c.error, [&] {
      if (tool == "fill") return mcp_fill_tool(*model, c.args, window);
      if (tool == "clear") return mcp_clear_tool(*model, window);
      if (tool == "stroke") return mcp_stroke_tool(*model, c.args, window);
      if (tool == "gradient") return mcp_gradient_tool(*model, c.args, window);
      if (tool == "bucket") return mcp_bucket_tool(*model, c.args, window);
      return mcp_clipboard_tool(*model, c.args, window);
    });
  }
  select({0, 0, 5, 5});
  // With a selection in place, the stroke's own arguments are what gets refused. The two widths
  // lie just outside the range 1 to 250.
  for (int width : {0, 251}) {
    refused("bq_stroke: `width` must be 1\u2026250 px.", [&] { return mcp_stroke_tool(*model, {{"width", width}}, window); });
  }
  refused("bq_stroke: unknown location \u2014 inside, center or outside.",
          [&] { return mcp_stroke_tool(*model, {{"location", "middle"}}, window); });
}

TEST_F(PaintTools, gradients_by_angle_on_a_layer_and_between_points_on_a_channel) {
  foreground = 0x000000;
  background = 0xFFFFFF;
  // A `from` without a `to` is not a drag, so the tool takes the angle route with its default of 0
  // and two stops.
  const json angle = one_step("Gradient", [&] { return mcp_gradient_tool(*model, {{"from", {{"x", 1}, {"y", 1}}}}, window); });
  EXPECT_EQ(angle["angle"], 0.0);
  EXPECT_EQ(angle["stops"], 2);
  // The ramp runs from black to white, left to right; since it is grey, the low byte alone gives
  // the brightness.
  EXPECT_LT(pixel(0, 10) & 0xFF, 16u);
  EXPECT_GT(pixel(39, 10) & 0xFF, 240u);
  ASSERT_TRUE(model->undo());

  std::string error;
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("A", &error)) << error;
  model->channelsAndMasks().setActiveChannel(4);
  // The two-point drag is refused on layer pixels, so the paint target must have moved to the
  // channel first.
  ASSERT_NE(model->channelsAndMasks().activePaintTarget(), 0);
  const json drag = one_step("Gradient", [&] {
    // The end point 39.4 is cut to 39, and stop offsets outside 0 to 1 are accepted, not refused.
    return mcp_gradient_tool(*model,
                             {{"from", {{"x", 0}, {"y", 0}}},
                              {"to", {{"x", 39.4}, {"y", 0}}},
                              {"stops", {{{"offset", -1}, {"color", "#ffffff"}}, {{"offset", 1.5}, {"color", "#000000"}}}}},
                             window);
  });
  EXPECT_EQ(drag["to"], (json{{"x", 39}, {"y", 0}}));
  const json bucket = one_step("Paint Bucket", [&] {
    // A tolerance of 300, above the largest 8-bit difference of 255, does not make the tool
    // refuse.
    return mcp_bucket_tool(*model, {{"x", 20}, {"y", 20}, {"tolerance", 300}, {"color", "#808080"}}, window);
  });
  EXPECT_EQ(bucket["x"], 20);
}

TEST_F(PaintTools, copy_is_no_step_and_pastes_make_a_layer) {
  paint({0, 0, 10, 10}, 0x00FF00);
  select({0, 0, 10, 10});
  // Copy is called without one_step, because the undo cursor has to stay where it was.
  const std::int64_t cursor = model->undoCursor();
  const json copy = mcp_clipboard_tool(*model, {{"action", "copy"}}, window);
  EXPECT_EQ(copy["note"], "copied (not a History step, like the reference editor's Copy)");
  EXPECT_FALSE(copy.contains("step"));
  EXPECT_EQ(model->undoCursor(), cursor);
  // The action name is accepted in capitals; the new layer joins the one already there, giving 2.
  const json pasted = one_step("Paste Behind", [&] { return mcp_clipboard_tool(*model, {{"action", "PASTE_BEHIND"}}, window); });
  EXPECT_EQ(pasted["layer_count"], 2);
  EXPECT_FALSE(pasted.contains("can_undo"));
  // The same copied image is pasted again, so the first paste must not empty the clipboard.
  one_step("Paste", [&] { return mcp_clipboard_tool(*model, {{"action", "paste"}}, window); });
  one_step("Cut", [&] { return mcp_clipboard_tool(*model, {{"action", "cut"}}, window); });
}

}  // namespace
}  // namespace brenlow
