// "bq_transform" on a real raster model: a layer holding one block, its
// bounds after each step, the mask forms, the corner effects and the
// refusals.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_transform_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// The base fixture supplies the model, the window and the one_step and refused helpers that the
// tests use. SetUp adds a layer on top of what the fixture made and paints an asymmetric block on
// it, so that a flip, a turn and a plain shift each leave the blue corner at a different place.
class TransformTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    std::string error;
    layer = model->layers().newLayer("Block", "normal", 255, &error);
    // Id 0 stands for failure here. A fatal failure in SetUp makes gtest skip the test body, so no
    // test runs on a missing layer.
    ASSERT_NE(layer, 0u) << error;
    // A red block with a blue corner: the frame is x 4…16, y 2…8.
    paint({4, 2, 10, 6}, 0xFF0000);
    paint({14, 2, 2, 2}, 0x0000FF);
  }
  json layer_bounds() {
    // Reads the frame from the model at the moment of the call, so a reply can be held against the
    // layer as the step left it. Going through mcp_rect_result gives both sides the same JSON
    // shape.
    const skiabridge::WexoDivuzLayerInfo info = *model->layers().layerInfo(layer);
    return mcp_rect_result(info.x, info.y, info.width, info.height);
  }
  json transform(const json& args) { return mcp_transform_tool(*model, args, window); }
  json bounds(double x, double y, double w, double h) { return mcp_rect_result(x, y, w, h); }
  std::uint64_t layer = 0;
};

TEST_F(TransformTool, turns_moves_and_boxes_draw_and_report_the_layer_bounds) {
  struct Case {
    json args;
    const char* label;
    std::int64_t blue_x, blue_y;  // where the blue corner lies after the step
  };
  // Flips and turns go about the block's frame, not the canvas: x becomes 19 − x, so blue columns
  // 14 and 15 land on 5 and 4, and a half turn also sends row 2 to 9 − 2 = 7. The free case gives
  // no `from`; the 12 x 6 frame then starts the cage, and an equal box at 10,10 is a pure shift by
  // 6,8, from 14,2 to 20,10. The upper-case action shows that case is ignored.
  const Case cases[] = {
      {{{"action", "flip_horizontal"}}, "Flip Horizontal", 4, 2},
      {{{"action", "ROTATE_180"}}, "Rotate 180\u00b0", 4, 7},
      {{{"action", "move"}, {"dx", 5}}, "Move", 19, 2},
      // The layer spans the canvas: twice its size puts the corner at 28…32.
      {{{"action", "scale"}, {"to", {{"x", 0}, {"y", 0}, {"width", 80}, {"height", 60}}}}, "Scale Layer", 30, 6},
      {{{"action", "free"}, {"to", {{"x", 10}, {"y", 10}, {"width", 12}, {"height", 6}}}}, "Free Transform", 20, 10},
  };
  for (const Case& c : cases) {
    const json reply = one_step(c.label, [&] { return transform(c.args); });
    EXPECT_EQ(reply["layer_id"], layer) << c.label;
    EXPECT_EQ(reply["bounds"], layer_bounds()) << c.label;
    EXPECT_EQ(pixel(c.blue_x, c.blue_y), 0x0000FFu) << c.label << std::hex << " " << pixel(c.blue_x, c.blue_y);
    // An offset left out of the arguments is reported as 0.
    if (std::string(c.label) == "Move") {
      EXPECT_EQ(reply["dx"], 5);
      EXPECT_EQ(reply["dy"], 0);
    }
    // Puts the block back for the next case, as every expected position counts from the painted
    // picture.
    EXPECT_TRUE(model->undo());
  }
}

TEST_F(TransformTool, the_mask_forms_work_on_the_mask_plane) {
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({0, 0, 10, 5}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(model->channelsAndMasks().addMask(layer, 2, &error)) << error;
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  ASSERT_TRUE(model->channelsAndMasks().setLayerMaskLinked(layer, false, &error)) << error;
  one_step("Move", [&] { return transform({{"action", "move"}, {"dx", 3}, {"dy", 1}, {"mask", true}}); });
  one_step("Flip Vertical", [&] { return transform({{"action", "flip_vertical"}, {"mask", true}}); });
  refused("bq_transform scale: there is no mask-only scale \u2014 use action:'free' with mask:true and degrees 0, which "
          "resamples the mask plane through the same cage.",
          [&] { return transform({{"action", "scale"}, {"mask", true}, {"to", {{"x", 0}, {"y", 0}, {"width", 5}, {"height", 5}}}}); });
  // With neither a box nor a mask form to offer, the missing `to` is reported, so that check comes
  // before the one for `mask`.
  refused("bq_transform scale: `to` {x, y, width, height} (document px) is required.",
          [&] { return transform({{"action", "scale"}, {"mask", true}}); });
}

TEST_F(TransformTool, corner_effects_work_on_the_active_layer_and_report_their_source) {
  const std::uint64_t background_id = model->layers().layerBelow(layer);
  // The id names the layer below, yet the active layer is distorted, and the reply carries
  // `source` in place of a layer id. Corners are y before x: here (4,2), (20,2), (24,12) and (4,8)
  // as x,y.
  const json reply = one_step("Distort", [&] {
    return transform({{"action", "distort"}, {"id", background_id}, {"corners", {2, 4, 2, 20, 12, 24, 8, 4}}});
  });
  // The whole active layer is the source; the red block moved with the
  // corners it was pulled to.
  EXPECT_EQ(reply["source"], bounds(0, 0, 40, 30));
  EXPECT_FALSE(reply.contains("layer_id"));
  ASSERT_TRUE(model->undo());
  // Undo brings red back to 12,5. After redo the whole 40 x 30 layer is squeezed into the small
  // cage, so the block shrinks towards its left side and that pixel is no longer pure red.
  ASSERT_EQ(pixel(12, 5), 0xFF0000u);
  ASSERT_TRUE(model->redo());
  EXPECT_NE(pixel(12, 5), 0xFF0000u);
  refused("bq_transform perspective: `corners` needs 8 numbers {y0,x0, y1,x1, y2,x2, y3,x3} \u2014 top-left, "
          "top-right, bottom-right, bottom-left, in document pixels.",
          [&] { return transform({{"action", "perspective"}, {"corners", {1, 2, 3, 4, 5, 6, 7}}}); });
}

TEST_F(TransformTool, refusals_and_model_failures_name_the_action) {
  struct Case {
    json args;
    std::string error;
  };
  // Fractions are cut, not rounded: dx 0.9 counts as 0 and is refused as no move, and a `from` box
  // 0.5 wide counts as empty. A missing action is read as the empty name.
  const Case cases[] = {
      {json::object(),
       "bq_transform: unknown action '' \u2014 flip_horizontal, flip_vertical, rotate_180, rotate_90_cw, rotate_90_ccw, "
       "free, scale, move, stretch, skew, perspective or distort."},
      {{{"action", "free"}},
       "bq_transform free: `to` {x, y, width, height} (document px \u2014 the box the cage was dragged to) is required."},
      {{{"action", "free"},
        {"to", {{"x", 0}, {"y", 0}, {"width", 5}, {"height", 5}}},
        {"from", {{"x", 0}, {"y", 0}, {"width", 0.5}, {"height", 5}}}},
       "bq_transform free: the layer has no pixels to transform \u2014 pass `from` {x, y, width, height} (the box the "
       "cage started on) explicitly."},
      {{{"action", "free"}, {"to", {{"x", 1e300}, {"y", 0}, {"width", 5}, {"height", 5}}}},
       "bq_transform free: the box lies beyond 1e9 document pixels."},
      {{{"action", "move"}, {"dx", 0.9}}, "bq_transform move: `dx` and `dy` (document px) are both 0 \u2014 nothing to move."},
  };
  for (const Case& c : cases) refused(c.error, [&] { return transform(c.args); });
  const json missing = transform({{"action", "rotate_90_cw"}, {"id", 999999}});
  EXPECT_EQ(missing["ok"], false);
  // rfind from position 0 tests for a prefix. A failure in the model is led by the step's label
  // rather than the tool's name, and the text after it is left open.
  EXPECT_EQ(missing["error"].get<std::string>().rfind("Rotate 90\u00b0 CW: ", 0), 0u) << missing.dump();
  EXPECT_FALSE(missing.contains("layer_id"));
}

}  // namespace
}  // namespace brenlow
