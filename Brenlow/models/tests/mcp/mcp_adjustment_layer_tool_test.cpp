// "bq_adjustment_layer" on a real raster model: the parameter builder's
// table of kinds, new and update one History step each, get reading back
// what was stored, and the refusals word for word.

#include <gtest/gtest.h>

#include <fstream>

#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "Brenlow/models/mcp/mcp_adjustment_layer_tool.h"
#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Checks the adjustment layer tool at two levels: the parameter builder alone, and the whole tool
// with its new, update and get actions. `built` folds the builder's two outcomes into one JSON
// value, a string for a refusal and otherwise the object decoded from the bytes it made, so a
// single table can hold both. `tool` runs a full call on the fixture's model, where edits are
// checked through pixels, History labels and a later get.
class AdjustmentLayerTool : public testing::MCPToolFixture {
 protected:
  json tool(const json& args) { return mcp_bq_adjustment_layer(*model, args); }
  // The builder's object for `kind`, or its reason.
  json built(const std::string& kind, const json& params, const json& args = json::object()) {
    auto made = mcp_bq_adjustment_params(*model, kind, params, args);
    if (const std::string* reason = std::get_if<std::string>(&made)) return *reason;
    return adjustmentParamsObject(std::get<WexoMCPAdjustmentParams>(made).bytes);
  }
};

TEST_F(AdjustmentLayerTool, the_builder_fills_defaults_and_checks_counts) {
  // Black 0, gray 128, white 255, output 0 to 255 and gamma 100 for 1.00: the band that fills any
  // place the caller leaves out.
  const json neutral = {0, 128, 255, 0, 255, 100};
  // Differs from the neutral band in all six fields, so a dropped or swapped field would show.
  const json band = {10, 120, 240, 5, 250, 110};
  struct Case {
    std::string kind;
    json params;
    json expected;  // the object's own keys, or the reason text
  };
  // Levels forgives a missing or wrongly typed `bands`, pads to four bands and cuts six down to
  // four, but a band of five numbers is refused. Curves has no such default and refuses a `bands`
  // that is no array. Fractions are cut, not rounded: 1.9 becomes 1, 20.7 becomes 20 and 9.9
  // becomes 9. Kind names are matched by exact case, so 'Levels' is unknown.
  const Case cases[] = {
      {"levels", json::object(), {{"bands", {neutral, neutral, neutral, neutral}}}},
      {"levels", {{"bands", "x"}}, {{"bands", {neutral, neutral, neutral, neutral}}}},
      {"levels", {{"bands", {band, {1.9, 2, 3, 4, 5, 6}}}}, {{"bands", {band, {1, 2, 3, 4, 5, 6}, neutral, neutral}}}},
      {"levels", {{"bands", {band, band, band, band, band, band}}}, {{"bands", {band, band, band, band}}}},
      {"levels", {{"bands", {band, {1, 2, 3, 4, 5}}}},
       "every band needs 6 ints [black, gray, white, out_low, out_high, gamma\u00d7100]."},
      {"curves", {{"bands", {{0, 0, 128}}}}, {{"bands", {{0, 0, 128}}}}},
      {"curves", {{"bands", "x"}}, "`bands` (arrays of interleaved input,output knots; band 0 = master) is required."},
      {"hue-saturation", {{"hue", 20.7}}, {{"hue", 20}, {"saturation", 0}, {"lightness", 0}, {"colorize", false}}},
      {"color-balance", {{"levels", {1, 2, 3, 4, 5, 6, 7, 8, 9.9}}}, {{"levels", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"preserve", true}}},
      {"color-balance", {{"levels", {1, 2, 3, 4, 5, 6, 7, 8}}},
       "`levels` must be 9 ints \u2212100\u2026100 (shadows, midtones, highlights \u00d7 CR, MG, YB)."},
      {"selective-color", {{"adjust", {1, 2}}}, "`adjust` must be 36 ints (9 colour rows \u00d7 CMYK, \u2212100\u2026100)."},
      {"invert", json::object(), json::object()},
      {"color-wheels", {{"values", {1, 2}}}, "`values` must be the 29-double grade array."},
      {"color-lookup", {{"lut_path", "/x.cube"}}, "`lut_path` (a .cube / .3dl LUT file) is required."},
      {"Levels", json::object(), "unknown kind 'Levels' (hsl-curves is palette-driven and has no MCP entry)."},
  };
  for (const Case& c : cases) {
    const json got = built(c.kind, c.params);
    // A string in the table means a refusal, compared whole. The checks after it read keys and
    // need an object.
    if (c.expected.is_string()) {
      EXPECT_EQ(got, c.expected) << c.kind << " " << c.params.dump();
      continue;
    }
    ASSERT_TRUE(got.is_object()) << c.kind << " " << got.dump();
    EXPECT_EQ(got["kind"], c.kind);
    EXPECT_EQ(got["mode"], 3);
    // Looks only at the keys the case lists, so further keys in the object pass unnoticed. For
    // invert the list is empty and just the kind and mode are checked.
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(got[key], value) << c.kind << " " << key;
  }
  // No `mean` is passed, so the 255 has to come from the document, which this test leaves
  // unpainted.
  const json bc = built("brightness-contrast", {{"brightness", 10}});
  EXPECT_EQ(bc["channel"], -1);
  EXPECT_EQ(bc["mean"], 255) << "the white document's mean";
  // The path counts only when it comes in the call's own arguments; the table shows the same key
  // inside `params` being ignored. A file that can't be read gives a reason, not an empty table.
  EXPECT_EQ(built("color-lookup", json::object(), {{"lut_path", "/nonexistent/x.cube"}}),
            "could not read /nonexistent/x.cube.");
}

TEST_F(AdjustmentLayerTool, new_update_and_get_round_trip_in_one_step_each) {
  paint({0, 0, 20, 30}, 0x204060);
  const json made = one_step("New Adjustment Layer", [&] {
    return tool({{"action", "new"}, {"kind", "invert"}, {"name", "Flip"}});
  });
  EXPECT_EQ(made["name"], "Flip");
  EXPECT_EQ(made["layer_count"], 2);
  // Each channel is 255 minus the painted one: 0x20, 0x40, 0x60 become 0xDF, 0xBF, 0x9F.
  EXPECT_EQ(pixel(5, 5), 0xDFBF9Fu) << "the colour under the invert layer";
  const std::uint64_t id = made["layer_id"];
  const json hs = one_step("New Adjustment Layer", [&] {
    return tool({{"action", "new"}, {"kind", "hue-saturation"}, {"params", {{"saturation", -100}}}});
  });
  // No id is given, so the update goes to the active layer, the one just made. The get below names
  // that layer by id to prove it.
  one_step("Hue/Saturation Layer", [&] {
    return tool({{"action", "update"}, {"params", {{"saturation", -50}, {"hue", 30}}}});
  });
  const json got = tool({{"action", "get"}, {"id", hs["layer_id"]}});
  EXPECT_EQ(got["kind"], "hue-saturation");
  EXPECT_EQ(got["params"]["hue"], 30);
  EXPECT_EQ(got["params"]["saturation"], -50);
  // The same values a second time must be seen as no change, with no History step.
  const json again = tool({{"action", "update"}, {"params", {{"saturation", -50}, {"hue", 30}}}});
  EXPECT_EQ(again["changed"], false) << again.dump();
  EXPECT_FALSE(again.contains("step"));
  // Actions ignore case, and the older invert layer can still be read by its id after the other
  // layer was added and updated.
  EXPECT_EQ(tool({{"action", "GET"}, {"id", id}})["kind"], "invert");
}

TEST_F(AdjustmentLayerTool, refusals_say_what_was_wrong) {
  // Read before any edit, while a plain pixel layer is active. A get without an id falls back to
  // this layer, so its number appears in the expected text.
  const std::uint64_t background = model->layers().activeLayerId();
  // The last case passes the tool's own check that a kind is given and fails in the builder, whose
  // reason is quoted after the action and the kind.
  const std::pair<json, std::string> refusals[] = {
      {json::object(), "bq_adjustment_layer: unknown action ''."},
      {{{"action", "get"}}, "bq_adjustment_layer get: layer " + std::to_string(background) + " is not an adjustment layer."},
      {{{"action", "update"}, {"id", 424242}}, "bq_adjustment_layer update: layer 424242 is not an adjustment layer."},
      {{{"action", "new"}}, "bq_adjustment_layer new: `kind` is required."},
      {{{"action", "new"}, {"kind", "hsl-curves"}},
       "bq_adjustment_layer new hsl-curves: unknown kind 'hsl-curves' (hsl-curves is palette-driven and has no MCP entry)."},
  };
  for (const auto& c : refusals) refused(c.second, [&] { return tool(c.first); });
  // Must come after the table, which expects refusals for other reasons than the mode. If the
  // switch failed, the next check would prove nothing, hence the assert.
  ASSERT_EQ(mcp_mode_tool(*model, {{"target", "indexed"}}, window)["ok"], true);
  // Invert works in RGB in the test above, so only the mode can be at fault here.
  refused("bq_adjustment_layer new: adjustment layers are not available in Indexed mode.",
          [&] { return tool({{"action", "new"}, {"kind", "invert"}}); });
  // A kind with no label of its own gets the general one, where hue-saturation has 'Hue/Saturation
  // Layer'.
  EXPECT_EQ(mcp_adjustment_update_label("gradient-map"), "Adjustment Layer");
}

}  // namespace
}  // namespace brenlow
