// "bq_adjust" and "bq_filter" on a real raster model: the drawn pixels of
// each adjustment, one History step each, and the refusals.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_adjust_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Runs the adjust and filter tools on a raster model whose left part is painted 0x804020 on white,
// and compares pixels, History labels and JSON replies. The base set-up must run before the
// painting, since the painting needs the model. Calls expected to edit go through `one_step` with
// their History label, and calls expected to fail go through `refused` with the whole error text.
// Both tool wrappers pass the fixture's `window`, so a test that needs a window hook sets it
// before calling.
class AdjustTools : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    paint({0, 0, 20, 30}, 0x804020);
  }
  json adjust(const json& args) { return mcp_adjust_tool(*model, args, window); }
  json filter(const json& args) { return mcp_filter_tool(*model, args, window); }
};

TEST_F(AdjustTools, each_op_draws_its_pixels_in_one_step) {
  // Four tables of 256 entries each, in the order master, red, green, blue. Entry 384 is red at
  // level 128 and holds 255 - 128 = 127, which is why this map and INVERT expect the same pixel.
  std::vector<int> inverted(1024);
  // The master table keeps the levels, the three colour tables invert.
  for (int i = 0; i < 1024; ++i) inverted[std::size_t(i)] = i < 256 ? i : 255 - i % 256;
  struct Case {
    json args;
    const char* label;
    std::uint32_t at_dark;  // the painted half, (5, 5)
  };
  // Expected colours follow from red 128, green 64, blue 32. Levels with a high input of 128
  // scales by 255/128, giving 255, 128 and 64. Two posterize levels leave only 0 or 255, and the
  // spare `levels` of 7 must lose to `posterize_levels`, as seven would keep red near 128. Full
  // desaturation gives the lightness (128 + 32) / 2 = 80, or 0x50. The mixed-case op names show
  // that case is ignored.
  const Case cases[] = {
      {{{"op", "INVERT"}}, "Invert", 0x7FBFDF},
      {{{"op", "threshold"}, {"level", 100}}, "Threshold", 0x000000},
      {{{"op", "levels"}, {"input_hi", 128}}, "Levels", 0xFF8040},
      {{{"op", "posterize"}, {"posterize_levels", 2}, {"levels", 7}}, "Posterize", 0xFF0000},
      {{{"op", "arbitrary_map"}, {"maps", inverted}}, "Arbitrary Map", 0x7FBFDF},
      {{{"op", "hue_saturation"}, {"saturation", -100}}, "Hue/Saturation", 0x505050},
  };
  for (const Case& c : cases) {
    const json reply = one_step(c.label, [&] { return adjust(c.args); });
    EXPECT_TRUE(reply.contains("can_undo")) << c.label;
    EXPECT_EQ(pixel(5, 5), c.at_dark) << c.label << std::hex << " got " << pixel(5, 5);
    // Brings back 0x804020, so that the next case starts from the painted colour and not from this
    // result.
    EXPECT_TRUE(model->undo());
  }
}

TEST_F(AdjustTools, level_bands_run_only_at_their_length) {
  // Six numbers a band, in the order the refusal below spells out. The composite band maps input 0
  // to 128 onto 0 to 255 at gamma 1.00 and the colour bands are neutral, so 128, 64, 32 become
  // 255, 128, 64.
  std::vector<int> bands = {0, 64, 128, 0, 255, 100, 0, 128, 255, 0, 255, 100,
                            0, 128, 255, 0, 255, 100, 0, 128, 255, 0, 255, 100};
  one_step("Levels", [&] { return adjust({{"op", "levels"}, {"tavo_bands", bands}}); });
  EXPECT_EQ(pixel(5, 5), 0xFF8040u) << std::hex << pixel(5, 5);
  // Leaves 23 numbers, one short of four whole bands.
  bands.pop_back();
  refused("bq_adjust levels: `bands` must be 24 integers (composite, red, green, blue \u00d7 input low, midpoint, "
          "high, output low, high, gamma \u00d7 100).",
          [&] { return adjust({{"op", "levels"}, {"bands", bands}}); });
}

TEST_F(AdjustTools, colour_balance_clamps_and_reports_without_can_undo) {
  // The 250 lies outside the -100 to 100 range the tool names, yet the call goes through as a
  // step. The pixel is only required to move, so the exact clamped result is not pinned here.
  const json reply = one_step("Color Balance", [&] {
    return adjust({{"op", "color_balance"}, {"levels", {0, 0, 0, 250, 0, 0, 0, 0, 0}}, {"preserve_luminosity", false}});
  });
  EXPECT_FALSE(reply.contains("can_undo"));
  EXPECT_NE(pixel(5, 5), 0x804020u);
  refused("bq_adjust color_balance: `levels` must be 9 integers (\u2212100\u2026100).",
          [&] { return adjust({{"op", "color_balance"}, {"levels", {1, 2, 3, 4, 5, 6, 7, 8}}}); });
}

TEST_F(AdjustTools, refusals_name_the_op_and_leave_the_document) {
  const std::string wb = "bq_adjust white_balance: `x`, `y` and `luma` are all 0 \u2014 nothing to correct.";
  struct Case {
    json args;
    std::string error;
  };
  // A missing op reads as the empty name, and 'Invert ' is lower-cased but keeps its space, so it
  // matches nothing. The arrays of 35 and 1023 entries are one short, and 1e12 and 5e9 exceed
  // 2147483647. An empty `bands` gets the same text as a knot that is no number.
  const Case cases[] = {
      {json::object(), "bq_adjust: unknown op ''."},
      {{{"op", "Invert "}}, "bq_adjust: unknown op 'invert '."},
      {{{"op", "curves"}, {"bands", json::array()}},
       "bq_adjust curves: `bands` must be an array of knot arrays (interleaved input,output pairs)."},
      {{{"op", "curves"}, {"bands", {{0, 0, "x", 255}}}},
       "bq_adjust curves: `bands` must be an array of knot arrays (interleaved input,output pairs)."},
      {{{"op", "curves"}, {"bands", json::array({json::array({0, 0}), json::array({1e12, 3})})}},
       "bq_adjust curves: `bands` holds a value beyond the 32-bit range."},
      {{{"op", "selective_color"}, {"adjust", std::vector<int>(35)}},
       "bq_adjust selective_color: `adjust` must be 36 integers (9 families \u00d7 C M Y K, each \u2212100\u2026100)."},
      {{{"op", "white_balance"}}, wb},
      {{{"op", "arbitrary_map"}, {"maps", std::vector<int>(1023)}},
       "bq_adjust arbitrary_map: `maps` must be 1024 bytes (master, red, green, blue)."},
      {{{"op", "brightness_contrast"}, {"brightness", 5e9}},
       "bq_adjust brightness_contrast: `brightness` is beyond the 32-bit range."},
  };
  for (const Case& c : cases) refused(c.error, [&] { return adjust(c.args); });
}

// With neither brightness nor contrast given, the tool still succeeds but adds nothing to History:
// `step` is left out and `undo_label` still names the edit before.
TEST_F(AdjustTools, an_edit_that_changes_nothing_says_so) {
  const std::string label = model->undoLabel();
  const json reply = adjust({{"op", "brightness_contrast"}});
  EXPECT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["changed"], false);
  EXPECT_FALSE(reply.contains("step"));
  EXPECT_EQ(reply["undo_label"], label);
}

TEST_F(AdjustTools, white_balance_clamps_and_auto_white_balance_asks_the_window) {
  one_step("White Balance", [&] { return adjust({{"op", "white_balance"}, {"x", 5}}); });
  std::string error;
  // The new group becomes the active layer, which is what the refusal names.
  ASSERT_NE(model->layers().newGroup("G", &error), 0u) << error;
  refused("bq_adjust auto_white_balance: it needs an RGB document with a pixel layer active (this one is RGB, layer "
          "group).",
          [&] { return adjust({{"op", "auto_white_balance"}}); });
  // Takes the group away again, as the call below would otherwise be refused before it reached the
  // window hook.
  model->undo();
  int runs = 0;
  // The hook reports success without touching the model, so `changed` must come from the document
  // and not from the hook's answer. It refers to the local `runs` and must not be called once this
  // test ends.
  window.autoWhiteBalance = [&] { return ++runs > 0; };
  const json neutral = adjust({{"op", "auto_white_balance"}});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(neutral["changed"], false);
  // Here `step` is present and null, unlike the unchanged brightness edit, which has no such key.
  EXPECT_TRUE(neutral["step"].is_null());
  EXPECT_EQ(neutral["note"], "the image is already neutral \u2014 nothing was changed (no History step)");
}

TEST_F(AdjustTools, filters_run_by_id_with_the_window_colours) {
  const json reply = one_step("Gaussian Blur", [&] { return filter({{"id", "gaussian_blur"}, {"args", {{"radius", 4}}}}); });
  EXPECT_EQ(reply["filter"], "gaussian_blur");
  EXPECT_EQ(model->filters().lastFilterId(), "gaussian_blur");
  // The edge between the two halves is blurred.
  EXPECT_NE(pixel(19, 5), 0x804020u);
  // Column 19 is the last painted one and column 20 the first white one, so the blur must carry
  // colour both ways across the edge.
  EXPECT_NE(pixel(20, 5), 0xFFFFFFu);

  refused("bq_filter: `id` is required.", [&] { return filter(json::object()); });
  // Filter ids are matched by exact case, unlike the op names of the adjust tool.
  const json unknown = filter({{"id", "Gaussian_Blur"}});
  const std::string text = unknown["error"];
  // Finding the text at position 0 makes this a prefix check, so the list of filters may grow
  // without breaking it.
  EXPECT_EQ(text.rfind("bq_filter: unknown filter 'Gaussian_Blur'. Available: ", 0), 0u);
  EXPECT_NE(text.find("gaussian_blur, "), std::string::npos);
  EXPECT_NE(text.back(), '.');
}

}  // namespace
}  // namespace brenlow
