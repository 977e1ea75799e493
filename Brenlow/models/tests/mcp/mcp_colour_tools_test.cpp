// The colour, pattern, brush and swatch tools: the window's colours they
// read and write, the process pattern, and the refusals. None makes a
// History step.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_colour_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

class ColourTools : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    window.setColour = [this](bool back, const std::string& hex) {
      (back ? background : foreground) = std::stoul(hex.substr(1), nullptr, 16);
      set.push_back(hex);
    };
    window.swapColours = [this] { std::swap(foreground, background); };
    window.defaultColours = [this] { foreground = 0, background = 0xFFFFFF; };
  }
  std::vector<std::string> set;
};

TEST_F(ColourTools, colours_are_read_set_swapped_and_reset_as_lower_case_hex) {
  foreground = 0x123456;
  EXPECT_EQ(mcp_color_tool(json::object(), window), (json{{"ok", true}, {"foreground", "#123456"}, {"background", "#ffffff"}}));
  EXPECT_EQ(mcp_color_tool({{"action", "SET_FOREGROUND"}, {"color", "#ABCDEF"}}, window)["foreground"], "#abcdef");
  EXPECT_EQ(mcp_color_tool({{"action", "set_background"}, {"color", "00ff00"}}, window)["background"], "#00ff00");
  EXPECT_EQ(set, (std::vector<std::string>{"#abcdef", "#00ff00"}));
  const json swapped = mcp_color_tool({{"action", "swap"}}, window);
  EXPECT_EQ(swapped["foreground"], "#00ff00");
  EXPECT_EQ(swapped["background"], "#abcdef");
  const json reset = mcp_color_tool({{"action", "reset"}}, window);
  EXPECT_EQ(reset["foreground"], "#000000");
  EXPECT_EQ(reset["background"], "#ffffff");
  refused("bq_color set_foreground: `color` must be a '#rrggbb' hex colour.",
          [&] { return mcp_color_tool({{"action", "set_foreground"}, {"color", "#abc"}}, window); });
  refused("bq_color: unknown action 'paint' \u2014 get, set_foreground, set_background, swap or reset.",
          [&] { return mcp_color_tool({{"action", "paint"}}, window); });
  EXPECT_EQ(set.size(), 2u);
}

TEST_F(ColourTools, define_pattern_needs_a_selection_and_reports_the_tile) {
  skiabridge::SelectionJob::clearPattern();
  EXPECT_EQ(mcp_define_pattern_tool(*model, {{"action", "get"}}, window)["has_pattern"], false);
  refused("bq_define_pattern: the tile is the RECTANGULAR, un-feathered selection \u2229 active layer \u2014 make one "
          "first (bq_select rect).",
          [&] { return mcp_define_pattern_tool(*model, json::object(), window); });
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({0, 0, 8, 4}, 0, 0, false, &error)) << error;
  std::optional<std::string> asked;
  window.definePattern = [&](const std::optional<std::string>& name) {
    asked = name;
    std::string e;
    const bool done = model->selection().definePattern(&e);
    if (done && name) skiabridge::SelectionJob::setPatternName(*name);
    return done;
  };
  const std::int64_t cursor = model->undoCursor();
  const json defined = mcp_define_pattern_tool(*model, {{"name", "Tile"}}, window);
  EXPECT_EQ(defined["has_pattern"], true) << defined.dump();
  EXPECT_EQ(defined["name"], "Tile");
  EXPECT_TRUE(defined.contains("note"));
  EXPECT_EQ(asked, "Tile");
  EXPECT_EQ(model->undoCursor(), cursor);
  window.definePattern = [](const std::optional<std::string>&) { return false; };
  refused("bq_define_pattern: the selection produced no pattern tile (it must be rectangular, un-feathered and touch "
          "a pixel layer).",
          [&] { return mcp_define_pattern_tool(*model, json::object(), window); });
  refused("bq_define_pattern: unknown action 'save' \u2014 define or get.",
          [&] { return mcp_define_pattern_tool(*model, {{"action", "save"}}, window); });
  skiabridge::SelectionJob::clearPattern();
}

TEST_F(ColourTools, define_brush_asks_the_brush_engine_only_with_a_selection) {
  int asks = 0;
  window.defineBrush = [&](const std::optional<std::string>& name) -> std::optional<std::string> {
    ++asks;
    return name.value_or("Custom");
  };
  refused("bq_define_brush: the tip is the RECTANGULAR selection of the active pixel layer \u2014 make one first "
          "(bq_select rect).",
          [&] { return mcp_define_brush_tool(*model, json::object(), window); });
  EXPECT_EQ(asks, 0);
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({1, 2, 6, 6}, 0, 0, false, &error)) << error;
  const json brush = mcp_define_brush_tool(*model, {{"name", "Dot"}}, window);
  EXPECT_EQ(brush["name"], "Dot");
  EXPECT_EQ(brush["selection_bounds"], (json{{"x", 1.0}, {"y", 2.0}, {"width", 6.0}, {"height", 6.0}}));
  window.defineBrush = [](const std::optional<std::string>&) { return std::optional<std::string>(); };
  refused("bq_define_brush: the selection does not describe a brush tip (it must hold ink, on a pixel layer, and stay "
          "within 64 \u00d7 64 px).",
          [&] { return mcp_define_brush_tool(*model, json::object(), window); });
}

TEST_F(ColourTools, swatches_list_and_apply_by_index_then_name) {
  std::vector<WexoSwatch> swatches(3);
  swatches[0].id = "A";
  swatches[0].name = "Sky";
  swatches[0].hex = "#3366CC";
  swatches[1].id = "B";
  swatches[1].name = "Grass";
  swatches[1].hex = "#33aa33";
  swatches[2].id = "C";
  swatches[2].name = "Ramp";
  swatches[2].hex = "none";
  const json list = mcp_swatches_tool(json::object(), swatches, window);
  EXPECT_EQ(list["count"], 3);
  EXPECT_EQ(list["swatches"][1], (json{{"index", 1}, {"id", "B"}, {"name", "Grass"}, {"hex", "#33aa33"}}));

  const json by_index = mcp_swatches_tool({{"action", "apply"}, {"index", 0}, {"name", "Grass"}}, swatches, window);
  EXPECT_EQ(by_index["name"], "Sky");
  EXPECT_EQ(by_index["foreground"], "#3366cc");
  const json by_name = mcp_swatches_tool({{"action", "apply"}, {"index", 7}, {"name", "GRASS"}, {"to", "BACKGROUND"}},
                                         swatches, window);
  EXPECT_EQ(by_name["target"], "background");
  EXPECT_EQ(by_name["background"], "#33aa33");
  EXPECT_EQ(mcp_swatches_tool({{"action", "apply"}, {"index", 1}, {"to", "stroke"}}, swatches, window)["target"],
            "foreground");
  const std::string none =
      "bq_swatches apply: no swatch with that name / index, or its colour is not a plain '#rrggbb' (a gradient or "
      "pattern swatch has no raster colour) \u2014 action:'list' shows the library.";
  refused(none, [&] { return mcp_swatches_tool({{"action", "apply"}}, swatches, window); });
  refused(none, [&] { return mcp_swatches_tool({{"action", "apply"}, {"name", "Ramp"}}, swatches, window); });
  refused("bq_swatches: unknown action 'add' \u2014 list or apply. Adding a swatch goes through the palette's vector "
          "library and has no raster seam yet.",
          [&] { return mcp_swatches_tool({{"action", "add"}}, swatches, window); });
}

}  // namespace
}  // namespace brenlow
