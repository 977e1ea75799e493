// "bq_layer_mask" on a real raster model: each mask edit one History step
// that Undo and Redo take back and put again, targeting as view state, and
// the refusals word for word.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_layer_mask_tool.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

class LayerMaskTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    std::string error;
    layer = model->layers().newLayer("Ink", "normal", 255, &error);
    ASSERT_NE(layer, 0u) << error;
    paint({0, 0, 40, 30}, 0x0000FF);
  }
  json mask(json args) { return mcp_bq_layer_mask(*model, args); }
  bool has_mask() const { return model->layers().layerInfo(layer)->hasMask; }
  std::uint64_t layer = 0;
};

TEST_F(LayerMaskTool, mask_edits_are_one_step_each) {
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({0, 0, 10, 30}, 0, 0, false, &error)) << error;
  one_step("Add Layer Mask", [&] { return mask({{"action", "add"}, {"init", "Hide_Selection"}}); });
  EXPECT_TRUE(has_mask());
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu) << "hidden inside the selection";
  EXPECT_EQ(pixel(20, 5), 0x0000FFu);
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  one_step("Disable Layer Mask", [&] { return mask({{"action", "disable"}}); });
  EXPECT_EQ(pixel(5, 5), 0x0000FFu);
  one_step("Enable Layer Mask", [&] { return mask({{"action", "ENABLE"}, {"id", layer}}); });
  one_step("Unlink Layer Mask", [&] { return mask({{"action", "unlink"}}); });
  one_step("Link Layer Mask", [&] { return mask({{"action", "link"}}); });
  const json loaded = one_step("Load Selection", [&] { return mask({{"action", "to_selection"}}); });
  EXPECT_EQ(loaded["has_selection"], true);
  EXPECT_EQ(loaded["selection_bounds"], mcp_rect_result(10, 0, 30, 30)) << "the mask's white part";
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  one_step("Apply Layer Mask", [&] { return mask({{"action", "apply"}}); });
  EXPECT_FALSE(has_mask());
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu) << "the layer's own pixels are gone there";
}

TEST_F(LayerMaskTool, targeting_is_view_state_and_delete_returns_painting_to_the_layer) {
  const std::int64_t cursor = model->undoCursor();
  EXPECT_EQ(mask({{"action", "untarget"}}),
            (json{{"ok", true}, {"layer_id", layer}, {"mask_targeted", false}, {"paint_target", 0}}));
  refused("bq_layer_mask target: layer " + std::to_string(layer) + " has no mask.",
          [&] { return mask({{"action", "target"}}); });
  one_step("Add Layer Mask", [&] { return mask({{"action", "add"}}); });
  // Another layer is active; targeting the masked one makes it active.
  std::string error;
  const std::uint64_t other = model->layers().newLayer("Other", "normal", 255, &error);
  ASSERT_NE(other, 0u) << error;
  const std::int64_t before_target = model->undoCursor();
  const json targeted = mask({{"action", "target"}, {"id", layer}});
  EXPECT_EQ(targeted["layer_id"], layer) << targeted.dump();
  EXPECT_EQ(targeted["mask_targeted"], true);
  EXPECT_EQ(targeted["paint_target"], 1);
  EXPECT_EQ(model->undoCursor(), before_target) << "no History step";
  one_step("Delete Layer Mask", [&] { return mask({{"action", "delete"}}); });
  EXPECT_FALSE(model->channelsAndMasks().maskTargeted());
  EXPECT_GT(model->undoCursor(), cursor);
}

TEST_F(LayerMaskTool, refusals_say_what_was_wrong) {
  const std::pair<json, std::string> refusals[] = {
      {json::object(), "bq_layer_mask: unknown action ''."},
      {{{"action", "invert"}}, "bq_layer_mask: unknown action 'invert'."},
      {{{"action", "add"}, {"init", "Hide"}}, "bq_layer_mask add: unknown init 'hide'."},
      {{{"action", "apply"}}, "Apply Layer Mask: 'Ink' has no layer mask"},
  };
  for (const auto& c : refusals) refused(c.second, [&] { return mask(c.first); });
  refused("Load Selection: That layer has no mask to load as a selection.", [&] { return mask({{"action", "to_selection"}}); });
}

}  // namespace
}  // namespace brenlow
