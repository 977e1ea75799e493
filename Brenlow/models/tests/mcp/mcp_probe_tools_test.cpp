// The reading tools and the guide tool on a real raster model: the pixel
// probe in each mode, the filter list's typed parameters, histograms of the
// composite and the layer, the guide as one History step, and the
// refusals word for word.

#include <gtest/gtest.h>

#include <set>

#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "Brenlow/models/mcp/mcp_probe_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Checks the tools that report on a picture, namely the pixel probe, the filter list and the
// histogram, together with the tool that adds guides. The fixture paints a red block of 50 pixels
// on a white 40 by 30 canvas, and the expected colours and counts follow from that. Reading calls
// are made directly, while guides go through one_step because they change the document. Guide
// tests also search the shared debug log for the line the tool writes.
class ProbeTools : public testing::MCPToolFixture {
 protected:
  bool logged(const std::string& text) {
    // Work still waiting on the main queue is run first, so that log lines posted there can be
    // found. The search covers the whole shared log, not just its newest line.
    platform::drain_main_queue();
    for (const std::string& line : utilities::WexoDebugLog::shared().lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void SetUp() override {
    MCPToolFixture::SetUp();
    // A red block at the top-left corner: (0, 0) to (10, 5).
    paint({0, 0, 10, 5}, 0xFF0000);
  }
};

TEST_F(ProbeTools, the_pixel_probe_reads_every_model_and_cuts_fractions) {
  // The block ends at column 9, so 9.7 must be cut to 9; rounding to 10 would read the white pixel
  // checked further down.
  const json red = mcp_pixel_tool(*model, {{"x", 9.7}, {"y", 4}});
  EXPECT_EQ(red["valid"], true) << red.dump();
  EXPECT_EQ(red["x"], 9);
  EXPECT_EQ(red["components"], json::array({255, 0, 0}));
  EXPECT_EQ(red["alpha"], 255);
  EXPECT_EQ(red["rgb"], (json{{"r", 255}, {"g", 0}, {"b", 0}}));
  EXPECT_EQ(red["hex"], "#ff0000");
  // An RGB pixel has no palette entry, which is reported as -1.
  EXPECT_EQ(red["index"], -1);
  EXPECT_NEAR(red["hsb"][0].get<double>(), 0, 0.5);
  EXPECT_NEAR(red["lab"][0].get<double>(), 54.3, 1) << "sRGB red's lightness under D50";
  EXPECT_EQ(mcp_pixel_tool(*model, {{"x", 10}, {"y", 0}})["hex"], "#ffffff");
  const json keys = {"ok", "valid", "x", "y", "components", "alpha", "rgb", "hex", "cmyk", "lab", "hsb", "gray_percent", "index"};
  for (const json& key : keys) EXPECT_TRUE(red.contains(key.get<std::string>())) << key;

  // These points lie one pixel past the left, right and bottom edges. The whole reply is compared,
  // so a colour field left in it would fail the test.
  for (const json& outside : {json{{"x", -1}, {"y", 0}}, json{{"x", 40}, {"y", 0}}, json{{"x", 0}, {"y", 30}}}) {
    EXPECT_EQ(mcp_pixel_tool(*model, outside),
              (json{{"ok", true}, {"valid", false}, {"x", outside["x"]}, {"y", outside["y"]},
                    {"note", "nothing is painted at that pixel (or it is outside the canvas)"}}));
  }
  // A transparent document: nothing is painted anywhere.
  auto clear = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(clear->files().newDocumentWithWidth(8, 8, 72, 3, 2, 0xFFFFFF, &error)) << error;
  // The point is well inside the 8 by 8 canvas, so only the lack of paint can make it invalid.
  EXPECT_EQ(mcp_pixel_tool(*clear, {{"x", 2}, {"y", 2}})["valid"], false);

  // A number sent as text counts as missing, just like an absent key.
  for (const json& missing : {json{{"x", 1}}, json{{"x", "1"}, {"y", 1}}, json::object()}) {
    refused("bq_pixel: x and y are required.", [&] { return mcp_pixel_tool(*model, missing); });
  }
}

// The number of components follows the document's mode: four in CMYK and one in grayscale, against
// three in RGB. The second conversion starts from the CMYK result, not from the original RGB
// picture.
TEST_F(ProbeTools, components_follow_the_mode) {
  EXPECT_EQ(mcp_mode_tool(*model, {{"target", "cmyk"}}, window)["ok"], true);
  const json cmyk = mcp_pixel_tool(*model, {{"x", 1}, {"y", 1}});
  EXPECT_EQ(cmyk["components"].size(), 4u);
  EXPECT_GT(cmyk["cmyk"][1].get<double>(), 50) << "red is mostly magenta";
  EXPECT_EQ(mcp_mode_tool(*model, {{"target", "grayscale"}}, window)["ok"], true);
  EXPECT_EQ(mcp_pixel_tool(*model, {{"x", 1}, {"y", 1}})["components"].size(), 1u);
}

TEST_F(ProbeTools, the_filter_list_types_every_parameter) {
  const json list = mcp_filter_list_tool();
  ASSERT_EQ(list["ok"], true);
  ASSERT_EQ(list["count"], list["filters"].size());
  ASSERT_GT(list["count"].get<std::size_t>(), 50u);
  // This is a closed set, so a filter parameter of a new kind fails here until the kind is added.
  const std::set<std::string> kinds = {"int", "fixed1", "choice", "bool", "kernel3", "kernel5", "angle"};
  // The checks inside the loop are conditional, so these flags make the test fail if the blur
  // filter or a choice list is absent.
  bool saw_gaussian = false, saw_choices = false;
  for (const json& filter : list["filters"]) {
    for (const char* key : {"id", "title", "group", "has_dialog", "params"}) EXPECT_TRUE(filter.contains(key)) << key;
    for (const json& p : filter["params"]) {
      EXPECT_TRUE(kinds.count(p["kind"].get<std::string>())) << filter["id"] << p.dump();
      // Choices appear only where the parameter has them, never empty.
      if (p.contains("choices")) {
        EXPECT_FALSE(p["choices"].empty()) << filter["id"];
        EXPECT_EQ(p["kind"], "choice") << filter["id"] << p.dump();
        saw_choices = true;
      }
    }
    if (filter["id"] == "gaussian_blur") {
      saw_gaussian = true;
      EXPECT_EQ(filter["group"], "Blur");
      ASSERT_FALSE(filter["params"].empty());
      EXPECT_EQ(filter["params"][0]["key"], "radius");
      EXPECT_EQ(filter["params"][0]["unit"], "px");
    }
  }
  EXPECT_TRUE(saw_gaussian);
  EXPECT_TRUE(saw_choices);
}

TEST_F(ProbeTools, histograms_count_the_composite_or_the_layer) {
  const json whole = mcp_histogram_tool(*model, json::object());
  ASSERT_EQ(whole["ok"], true) << whole.dump();
  // The exact count of keys catches a field that is added or dropped without a change here.
  EXPECT_EQ(whole.size(), 12u);
  EXPECT_EQ(whole["source"], "composite");
  // With no arguments the tool reads the composite and reports -1 as the channel.
  EXPECT_EQ(whole["channel"], -1);
  EXPECT_EQ(whole["pixels"], 40 * 30);
  EXPECT_EQ(whole["mode"], "rgb");
  EXPECT_EQ(whole["channel_count"], 3);
  // Channels count from 0, so 1 is green. Red pixels have green 0 and white ones 255, which gives
  // 50 and 1200 - 50 = 1150, and puts the median at 255.
  const json red = mcp_histogram_tool(*model, {{"channel", 1}, {"source", "LAYER"}});
  ASSERT_EQ(red["ok"], true) << red.dump();
  EXPECT_EQ(red["source"], "layer");
  // The green plane: 50 pixels of red hold no green, the rest is white.
  EXPECT_EQ(red["bins"][0], 50);
  EXPECT_EQ(red["bins"][255], 40 * 30 - 50);
  EXPECT_EQ(red["median"], 255.0);

  std::string error;
  // The selection matches the red block exactly, so all 50 counted pixels have a red value of 255.
  ASSERT_TRUE(model->selection().selectRect({0, 0, 10, 5}, 0, 0, false, &error)) << error;
  const json selected = mcp_histogram_tool(*model, {{"channel", 0}, {"selection_only", true}});
  EXPECT_EQ(selected["pixels"], 50);
  EXPECT_EQ(selected["bins"][255], 50);

  refused("bq_histogram: `source` must be 'composite' (what the canvas shows \u2014 the default, the Histogram "
          "palette's own) or 'layer' (the active layer only).",
          [&] { return mcp_histogram_tool(*model, {{"source", "canvas"}}); });
  // The new group becomes the active layer and has no pixels to count, so the layer source is
  // refused.
  ASSERT_NE(model->layers().newGroup("Set", &error), 0u) << error;
  refused("bq_histogram: no histogram for channel -1 of the layer (an adjustment / group / smart-object layer has no "
          "pixels of its own; try source:'composite').",
          [&] { return mcp_histogram_tool(*model, {{"source", "layer"}}); });
}

TEST_F(ProbeTools, a_guide_is_one_history_step_and_the_rest_is_refused) {
  // With no action given the tool adds a guide, and the word "Vertical" is shortened to "v" in the
  // reply.
  const json guide = one_step("Create Guide", [&] {
    return mcp_guides_tool(*model, {{"kind", "Vertical"}, {"coord", 120}});
  });
  EXPECT_EQ(guide["kind"], "v");
  EXPECT_EQ(guide["coord"], 120.0);
  // The log keeps one decimal for a whole number, 120.0, and the full fraction for 7.25.
  EXPECT_TRUE(logged("bq_guides add \u2014 v at 120.0"));
  one_step("Create Guide", [&] { return mcp_guides_tool(*model, {{"action", "ADD"}, {"kind", "h"}, {"coord", 7.25}}); });
  // Off the canvas but within the largest document's side is a guide still.
  one_step("Create Guide", [&] { return mcp_guides_tool(*model, {{"kind", "v"}, {"coord", -32767}}); });
  EXPECT_TRUE(logged("bq_guides add \u2014 h at 7.25"));

  // The "clear" row carries a valid kind and coordinate, so the action alone causes its refusal. A
  // coordinate sent as text is treated as missing.
  const std::pair<json, std::string> refusals[] = {
      {{{"action", "clear"}, {"kind", "v"}, {"coord", 1}},
       "bq_guides: only 'add' exists \u2014 listing and clearing the guides of a PIXEL document go through the "
       "paths-scene overlay (x_clear_guides runs on the vector engine) and have no raster seam yet."},
      {{{"coord", 1}}, "bq_guides add: `kind` must be 'v' (vertical, at x = coord) or 'h' (horizontal, at y = coord)."},
      {{{"kind", "diagonal"}, {"coord", 1}},
       "bq_guides add: `kind` must be 'v' (vertical, at x = coord) or 'h' (horizontal, at y = coord)."},
      {{{"kind", "h"}, {"coord", "5"}}, "bq_guides add: `coord` (document pixels) is required."},
      {{{"kind", "v"}, {"coord", 1e300}}, "bq_guides add: `coord` must lie within \u00b132767 document pixels."},
      {{{"kind", "h"}, {"coord", -40000}}, "bq_guides add: `coord` must lie within \u00b132767 document pixels."},
  };
  for (const auto& c : refusals) refused(c.second, [&] { return mcp_guides_tool(*model, c.first); });
  // The expected text is taken from the tool itself, so this checks the refusal and the next line
  // checks how the message begins.
  refused(mcp_brush_stroke_tool()["error"], [&] { return mcp_brush_stroke_tool(); });
  EXPECT_EQ(mcp_brush_stroke_tool()["error"].get<std::string>().rfind("bq_brush_stroke is NOT available yet: ", 0), 0u);
}

}  // namespace
}  // namespace brenlow
