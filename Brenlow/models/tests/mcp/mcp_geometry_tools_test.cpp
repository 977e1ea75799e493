// The mode and geometry tools on a real raster model: sizes and pixels
// after each step, one History step each, the refusals before anything
// is allocated.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Runs the rotate, canvas, image size, crop, mode and trap tools on a painted raster model and
// checks size, pixels and reply after each. Most calls go through the fixture's one_step or
// refused, which take the expected label or error and a lambda making the call. The window's two
// hooks are replaced by counters, so a test can tell a step that brought new planes from one that
// only refreshed. The red block painted during set-up is the landmark: where its pixels end up
// shows which way a picture was turned, moved or scaled.
class GeometryTools : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    // The inherited set-up goes first, because the hooks and the painting below work on the
    // fixture's window and model.
    MCPToolFixture::SetUp();
    window.documentConverted = [this] { ++conversions; };
    window.refreshAfterGeometry = [this] { ++refreshes; };
    // A red block at the top-left corner: (0, 0) to (10, 5).
    paint({0, 0, 10, 5}, 0xFF0000);
  }
  int conversions = 0;
  int refreshes = 0;
};

TEST_F(GeometryTools, turns_flips_and_sizes_draw_and_report_the_new_size) {
  // `tool` selects the function in the loop, and `label` is the step name that one_step expects.
  struct Case {
    const char* tool;
    json args;
    const char* label;
    std::int64_t width, height;
    std::int64_t red_x, red_y;  // a pixel that must be red after the step
  };
  // The points follow from the 40 by 30 start. A clockwise turn sends (x, y) to (29 - y, x), so
  // (0, 0) lands on (29, 0); counter-clockwise it lands on (0, 39). Anchor 12 acts as bottom
  // right, shifting the picture by 60 - 40 and 50 - 30 to (20, 20), and -3 acts as top left.
  // Doubling puts the block's last pixel at (19, 9). With only a width the height stays 30, and
  // (10, 2) lies well inside the stretched block.
  const Case cases[] = {
      {"rotate_flip", {{"action", "FLIP_HORIZONTAL"}}, "Flip Horizontal", 40, 30, 39, 0},
      {"rotate_flip", {{"action", "flip_vertical"}}, "Flip Vertical", 40, 30, 0, 29},
      {"rotate_flip", {{"action", "rotate_90_cw"}}, "Rotate 90\u00b0 CW", 30, 40, 29, 0},
      {"rotate_flip", {{"action", "rotate_90_ccw"}}, "Rotate 90\u00b0 CCW", 30, 40, 0, 39},
      {"rotate_flip", {{"action", "Rotate_180"}}, "Rotate 180\u00b0", 40, 30, 39, 29},
      {"canvas_size", {{"width", 60}, {"height", 50}, {"anchor", 12}}, "Canvas Size", 60, 50, 20, 20},
      {"canvas_size", {{"width", 60}, {"height", 50}, {"anchor", -3}}, "Canvas Size", 60, 50, 0, 0},
      {"image_size", {{"width", 80}, {"height", 60}, {"interp", "nearest"}}, "Image Size", 80, 60, 19, 9},
      {"image_size", {{"width", 80}}, "Image Size", 80, 30, 10, 2},
      // The model rounds the edges (5 to 15.7 holds 11 columns); the answer
      // drops the fraction of the width asked.
      {"crop", {{"x", 5}, {"y", 2}, {"width", 10.7}, {"height", 6}}, "Crop", 11, 6, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string tool = c.tool;
    const json reply = one_step(c.label, [&] {
      if (tool == "rotate_flip") return mcp_rotate_flip_tool(*model, c.args, window);
      if (tool == "canvas_size") return mcp_canvas_size_tool(*model, c.args, window);
      if (tool == "image_size") return mcp_image_size_tool(*model, c.args, window);
      return mcp_crop_tool(*model, c.args, window);
    });
    EXPECT_EQ(model->cols(), c.width) << c.label;
    EXPECT_EQ(model->rows(), c.height) << c.label;
    if (tool == "rotate_flip") {
      EXPECT_EQ(reply["width"], c.width);
    }
    if (tool == "crop") {
      // The asked width of 10.7 is reported as 10, although the model now has 11 columns.
      EXPECT_EQ(reply["width"], 10);
    }
    EXPECT_EQ(pixel(c.red_x, c.red_y), 0xFF0000u) << c.label << " " << c.args.dump();
    // Undoing brings back the 40 by 30 picture, on which the next case's numbers depend.
    EXPECT_TRUE(model->undo());
  }
  // Ten cases ran, so the hook must have fired at least ten times in all.
  EXPECT_GE(conversions, int(std::size(cases)));
}

TEST_F(GeometryTools, rotate_arbitrary_fills_the_corners_with_the_background) {
  // Green differs from the red block, so a green corner can only be the fill.
  background = 0x00FF00;
  const json reply = one_step("Rotate Arbitrary", [&] {
    return mcp_rotate_flip_tool(*model, {{"action", "rotate_arbitrary"}, {"degrees", 17}}, window);
  });
  // The canvas grows to hold the turned picture: 40 * cos 17° + 30 * sin 17° is about 38.3 + 8.8 =
  // 47 columns.
  EXPECT_GT(model->cols(), 40);
  EXPECT_EQ(reply["width"], model->cols());
  EXPECT_EQ(pixel(0, 0), 0x00FF00u) << std::hex << pixel(0, 0);
}

TEST_F(GeometryTools, resolution_only_keeps_the_pixels) {
  const json reply = one_step("Image Size", [&] {
    // Without resampling only the resolution may change, yet it still counts as one "Image Size"
    // step.
    return mcp_image_size_tool(*model, {{"resample", false}, {"dpi", 300}}, window);
  });
  EXPECT_EQ(reply["dpi"], 300.0);
  EXPECT_EQ(model->dpi(), 300.0);
  EXPECT_EQ(model->cols(), 40);
}

TEST_F(GeometryTools, refusals_come_before_any_change) {
  struct Case {
    const char* tool;
    json args;
    std::string error;
  };
  // 30721 is one past the widest document, and 1e300, which fits no integer type, must get the
  // same answer. The crop gives three of its four numbers with no selection to fall back on. Trap
  // is refused because the document is still RGB.
  const Case cases[] = {
      {"image_size", {{"width", 0}}, "bq_image_size: width and height must be positive."},
      {"image_size", {{"resample", false}}, "bq_image_size: with resample:false a `dpi` is required."},
      {"image_size", {{"width", 30721}}, "bq_image_size: a document is 1\u202630720 pixels wide and 1\u202632767 high."},
      {"image_size", {{"width", 1e300}, {"height", 1e300}},
       "bq_image_size: a document is 1\u202630720 pixels wide and 1\u202632767 high."},
      {"canvas_size", {{"width", 50}}, "bq_canvas_size: width and height (pixels) are required."},
      {"rotate_flip", json::object(), "bq_rotate_flip: unknown action ''."},
      {"rotate_flip", {{"action", "Spin"}}, "bq_rotate_flip: unknown action 'spin'."},
      {"rotate_flip", {{"action", "rotate_arbitrary"}}, "bq_rotate_flip rotate_arbitrary: `degrees` is required."},
      {"crop", {{"x", 1}, {"y", 1}, {"width", 5}}, "bq_crop: pass x/y/width/height, or make a selection first (bq_select rect)."},
      {"trap", json::object(), "bq_trap: Image \u25b8 Trap\u2026 is CMYK only (this document is RGB)."},
  };
  for (const Case& c : cases) {
    const std::string tool = c.tool;
    refused(c.error, [&] {
      if (tool == "image_size") return mcp_image_size_tool(*model, c.args, window);
      if (tool == "canvas_size") return mcp_canvas_size_tool(*model, c.args, window);
      if (tool == "rotate_flip") return mcp_rotate_flip_tool(*model, c.args, window);
      if (tool == "crop") return mcp_crop_tool(*model, c.args, window);
      return mcp_trap_tool(*model, c.args, window);
    });
  }
  // The same size as now is the model's own refusal, with the label; the
  // window refreshes after the step all the same, as after every one that ran.
  const int before = refreshes;
  // With no arguments the present 40 by 30 size is used, so the request passes the tool's own
  // checks and reaches the model.
  const json same = mcp_image_size_tool(*model, json::object(), window);
  EXPECT_EQ(same["ok"], false);
  EXPECT_EQ(same["error"].get<std::string>().rfind("Image Size: ", 0), 0u) << same.dump();
  // `before` was read after the loop, so this counts the last call alone.
  EXPECT_EQ(refreshes, before + 1);
  EXPECT_EQ(conversions, 0) << "a refused step follows no new planes";
}

TEST_F(GeometryTools, a_size_past_the_memory_budget_is_refused_before_allocating) {
  // Enough layers that the largest canvas passes half of any machine's memory.
  std::string error;
  // The ids are compared with 0, which newLayer returns when no layer was made.
  for (int i = 0; i < 3; ++i) ASSERT_NE(model->layers().newLayer("L", "normal", 255, &error), 0u) << error;
  // Rows come first here, whereas the tool call below names its width and height, so 32767 and
  // 30720 appear in the opposite order.
  const std::uint64_t bytes = model->sizeInfoForRows(32767, 30720, 72).layeredBytes;
  // On a machine whose budget holds this canvas the call would not be refused and would really
  // allocate it, so the test is skipped.
  if (bytes <= mcp_memory_budget()) GTEST_SKIP() << "this machine's budget holds the largest canvas";
  const json reply = mcp_canvas_size_tool(*model, {{"width", 30720}, {"height", 32767}}, window);
  EXPECT_EQ(reply["ok"], false);
  // Only the fixed end of the message is sought, because the budget depends on the machine.
  EXPECT_NE(reply["error"].get<std::string>().find("MB an outside request may use."), std::string::npos) << reply.dump();
}

TEST_F(GeometryTools, crop_uses_the_selection_when_the_box_is_incomplete) {
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({0, 0, 10, 5}, 0, 0, false, &error)) << error;
  // The height is missing, so the whole box is dropped and not mixed with the selection: the
  // result is the selected 10 by 5.
  one_step("Crop", [&] { return mcp_crop_tool(*model, {{"x", 1}, {"y", 1}, {"width", 5}}, window); });
  EXPECT_EQ(model->cols(), 10);
  EXPECT_EQ(model->rows(), 5);
  // (9, 4) is the block's last red pixel. Had the x and y of 1 been used, it would show the old
  // (10, 5), outside the block.
  EXPECT_EQ(pixel(9, 4), 0xFF0000u);
}

TEST_F(GeometryTools, modes_and_depths_convert_with_their_answers) {
  // The document is already RGB, so `unchanged` speaks of the mode; the depth is converted to 16
  // all the same.
  const json same = mcp_mode_tool(*model, {{"target", "RGB"}, {"bits_per_channel", 16}}, window);
  EXPECT_EQ(same["unchanged"], true);
  EXPECT_EQ(same["bit_depth"], 16);
  EXPECT_EQ(model->files().bitDepth(), 16);
  // Takes the depth conversion back before the mode is tested on its own.
  ASSERT_TRUE(model->undo());

  // "GRAY" is accepted as another spelling; the reply gives the full name, "grayscale".
  const json gray = one_step("Convert Mode", [&] { return mcp_mode_tool(*model, {{"target", "GRAY"}}, window); });
  EXPECT_EQ(gray["mode"], "grayscale");
  EXPECT_EQ(gray["mode_name"], "Grayscale");
  EXPECT_EQ(gray["channel_count"], 1);
  EXPECT_FALSE(gray.contains("can_undo"));
  ASSERT_TRUE(model->undo());

  const json eight = mcp_mode_tool(*model, {{"bits_per_channel", 8}}, window);
  EXPECT_EQ(eight["step"], "Convert to 8 Bits/Channel");
  // An unknown target is passed over when a depth comes with it, and just the depth is converted.
  // The same target without a depth is refused further down.
  const json sepia = mcp_mode_tool(*model, {{"target", "sepia"}, {"bits_per_channel", 16}}, window);
  EXPECT_EQ(sepia["step"], "Convert to 16 Bits/Channel");
  ASSERT_TRUE(model->undo());

  refused("bq_mode: `bits_per_channel` must be 8 or 16.", [&] { return mcp_mode_tool(*model, {{"bits_per_channel", 12}}, window); });
  refused("bq_mode: `target` must be one of bitmap, grayscale, indexed, rgb, cmyk, lab, multichannel (or pass "
          "`bits_per_channel` alone to change only the depth).",
          [&] { return mcp_mode_tool(*model, {{"target", "sepia"}}, window); });
  // 5e10 does not fit in 32 bits and is refused, not cut down to some other number.
  refused("bq_mode: `bits` is beyond the 32-bit range.",
          [&] { return mcp_mode_tool(*model, {{"target", "indexed"}, {"bits", 5e10}}, window); });

  std::string error;
  // Two layers beside the first one make the 3 named in the refusal; an indexed document can hold
  // only one.
  ASSERT_NE(model->layers().newLayer("A", "normal", 255, &error), 0u);
  ASSERT_NE(model->layers().newLayer("B", "normal", 255, &error), 0u);
  refused("bq_mode Indexed: the target mode holds a single flat Background \u2014 the document has 3 layers. Re-run "
          "with flatten:true (one History step, \u2318Z restores the layers).",
          [&] { return mcp_mode_tool(*model, {{"target", "Indexed"}}, window); });
  const std::int64_t cursor = model->undoCursor();
  const json indexed = mcp_mode_tool(*model, {{"target", "indexed"}, {"flatten", true}, {"palette", "Uniform"}}, window);
  EXPECT_EQ(indexed["mode"], "indexed") << indexed.dump();
  EXPECT_EQ(model->undoCursor(), cursor + 2);
}

TEST_F(GeometryTools, trap_runs_on_cmyk_within_its_width) {
  // Trap refuses any mode but CMYK, so without this conversion the width checks below would never
  // be reached.
  ASSERT_TRUE(mcp_mode_tool(*model, {{"target", "cmyk"}}, window)["ok"].get<bool>());
  // 0 and 11 are the nearest values outside 1 to 10.
  for (int width : {0, 11}) {
    refused("bq_trap: `width` must be 1\u202610 px.", [&] { return mcp_trap_tool(*model, {{"width", width}}, window); });
  }
  const json trap = mcp_trap_tool(*model, {{"width", 2}}, window);
  EXPECT_EQ(trap["ok"], true) << trap.dump();
  EXPECT_EQ(trap["width"], 2);
}

}  // namespace
}  // namespace brenlow
