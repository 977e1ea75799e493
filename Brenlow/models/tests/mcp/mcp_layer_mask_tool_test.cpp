// "bq_layer_mask" on a real raster model: each mask edit one History step
// that Undo and Redo take back and put again, targeting as view state, and
// the refusals word for word.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_layer_mask_tool.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/atomic_file.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Checks the layer mask tool by what a mask does to the composited pixels, the selection and the
// history. SetUp puts a blue layer over the whole white 40 × 30 document, so a white pixel means
// the layer is hidden there and a blue one that it shows. Requests without an id act on the active
// layer, which is why the tests watch which layer is active. The last test reads the mask's bytes
// from the document and compares them with a drawing made by an outside program.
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
  // The selection covers columns 0 to 9, so column 5 is hidden by the new mask and column 20 is
  // not.
  ASSERT_TRUE(model->selection().selectRect({0, 0, 10, 30}, 0, 0, false, &error)) << error;
  one_step("Add Layer Mask", [&] { return mask({{"action", "add"}, {"init", "Hide_Selection"}}); });
  EXPECT_TRUE(has_mask());
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu) << "hidden inside the selection";
  EXPECT_EQ(pixel(20, 5), 0x0000FFu);
  // Dropped here so that the selection to_selection reports below can only have come from the
  // mask.
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  one_step("Disable Layer Mask", [&] { return mask({{"action", "disable"}}); });
  EXPECT_EQ(pixel(5, 5), 0x0000FFu);
  one_step("Enable Layer Mask", [&] { return mask({{"action", "ENABLE"}, {"id", layer}}); });
  one_step("Unlink Layer Mask", [&] { return mask({{"action", "unlink"}}); });
  one_step("Link Layer Mask", [&] { return mask({{"action", "link"}}); });
  const json loaded = one_step("Load Selection", [&] { return mask({{"action", "to_selection"}}); });
  EXPECT_EQ(loaded["has_selection"], true);
  // The mask is white from column 10 to 39 over the full height, hence 30 wide and 30 high.
  EXPECT_EQ(loaded["selection_bounds"], mcp_rect_result(10, 0, 30, 30)) << "the mask's white part";
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  one_step("Apply Layer Mask", [&] { return mask({{"action", "apply"}}); });
  EXPECT_FALSE(has_mask());
  // Disabling the mask brought the blue back at this pixel; after applying, it stays white
  // although the mask is gone.
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu) << "the layer's own pixels are gone there";
}

TEST_F(LayerMaskTool, targeting_is_view_state_and_delete_returns_painting_to_the_layer) {
  const std::int64_t cursor = model->undoCursor();
  // Untargeting succeeds even on a layer without a mask, while targeting such a layer is refused.
  EXPECT_EQ(mask({{"action", "untarget"}}),
            (json{{"ok", true}, {"layer_id", layer}, {"mask_targeted", false}, {"paint_target", 0}}));
  refused("bq_layer_mask target: layer " + std::to_string(layer) + " has no mask.",
          [&] { return mask({{"action", "target"}}); });
  one_step("Add Layer Mask", [&] { return mask({{"action", "add"}}); });
  // Another layer is active; targeting the masked one makes it active.
  std::string error;
  const std::uint64_t other = model->layers().newLayer("Other", "normal", 255, &error);
  ASSERT_NE(other, 0u) << error;
  // Read after the new layer is made, so that the layer's own effect on the history is not counted
  // against targeting.
  const std::int64_t before_target = model->undoCursor();
  const json targeted = mask({{"action", "target"}, {"id", layer}});
  EXPECT_EQ(targeted["layer_id"], layer) << targeted.dump();
  EXPECT_EQ(targeted["mask_targeted"], true);
  EXPECT_EQ(targeted["paint_target"], 1);
  EXPECT_EQ(model->undoCursor(), before_target) << "no History step";
  // No id is sent, so this relies on targeting having made the masked layer active again; Other
  // has no mask to delete.
  one_step("Delete Layer Mask", [&] { return mask({{"action", "delete"}}); });
  EXPECT_FALSE(model->channelsAndMasks().maskTargeted());
  EXPECT_GT(model->undoCursor(), cursor);
}

TEST_F(LayerMaskTool, refusals_say_what_was_wrong) {
  // Missing arguments read as an empty action, and the unknown init is quoted in lower case. The
  // apply sentence starts with the step's name instead of the tool's.
  const std::pair<json, std::string> refusals[] = {
      {json::object(), "bq_layer_mask: unknown action ''."},
      {{{"action", "invert"}}, "bq_layer_mask: unknown action 'invert'."},
      {{{"action", "add"}, {"init", "Hide"}}, "bq_layer_mask add: unknown init 'hide'."},
      {{{"action", "apply"}}, "Apply Layer Mask: 'Ink' has no layer mask"},
  };
  for (const auto& c : refusals) refused(c.second, [&] { return mask(c.first); });
  refused("Load Selection: That layer has no mask to load as a selection.", [&] { return mask({{"action", "to_selection"}}); });
}

// The mask of an elliptical selection, written as a grey PNG, against
// ImageMagick drawing the same ellipse white on black: apart from the
// anti-aliased rim, the two agree.
TEST_F(LayerMaskTool, a_mask_from_an_ellipse_is_the_ellipse_convert_draws) {
  if (!korvi::testing::program_on_path("convert") || !korvi::testing::program_on_path("compare")) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  std::string error;
  // The document is 40 × 30: an ellipse centred at 20, 15 with radii 14 and 9
  // (ImageMagick puts pixel centres on whole coordinates: 19.5, 14.5 there).
  ASSERT_TRUE(model->selection().selectEllipse({6, 6, 28, 18}, 0, 0, true, &error)) << error;
  one_step("Add Layer Mask", [&] { return mask({{"action", "add"}, {"init", "reveal_selection"}}); });
  const photodoc::Layer* masked = model->divuzDocument()->layers.find(layer);
  ASSERT_NE(masked, nullptr);
  ASSERT_TRUE(masked->mask.has_value());
  const int width = 40, height = 30;
  // Rows lie one after another without padding: x 3, y 2 goes to 2 · 40 + 3 = 83. Note that
  // value_at takes the row first, and encode_png below the height before the width.
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) grey[static_cast<std::size_t>(y) * width + x] = masked->mask->value_at(y, x);
  }
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(photodoc::encode_png(grey.data(), height, width, 1, width, photodoc::PngOptions{}, &png));
  korvi::testing::TempDir dir;
  const std::filesystem::path ours = dir / "mask.png", theirs = dir / "drawn.png";
  ASSERT_TRUE(platform::write_file_atomically(ours, std::string(png.begin(), png.end())));
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "40x30", "xc:black", "-fill", "white", "-draw",
                                           "ellipse 19.5,14.5 14,9 0,360", "-colorspace", "Gray", theirs.string()},
                                          {}, &error))
      << error;
  // compare prints the count of differing pixels on standard error and exits 1 when there are any.
  std::string differing;
  // The redirect puts the count into the captured output, and the closing true makes the shell
  // exit 0, so differing pixels are not taken for a failed run. The paths arrive as $0 and $1 and
  // need no quoting of their own. The fuzz lets close grey levels count as equal, which forgives
  // small differences in anti-aliasing.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"sh", "-c", "compare -metric AE -fuzz 25% \"$0\" \"$1\" null: 2>&1; true", ours.string(), theirs.string()},
      &differing, {}, &error))
      << error;
  const long count = std::strtol(differing.c_str(), nullptr, 10);
  // Empty text would parse as 0 and pass the limit below, so it has to fail here.
  ASSERT_FALSE(differing.empty());
  // The rim of an ellipse of these radii is about 2π·11.5 ≈ 72 pixels; the inside about 400.
  EXPECT_LE(count, 40) << differing;
  std::size_t white = 0;
  // The ellipse covers about π · 14 · 9 ≈ 396 of the 1200 pixels. An inverted mask would leave
  // about 804 white and an empty one none, so both fall outside the two bounds.
  for (std::uint8_t v : grey) white += v > 128;
  EXPECT_GT(white, 300u) << "the inside is revealed";
  EXPECT_LT(white, 500u) << "the outside is hidden";
}

}  // namespace
}  // namespace brenlow
