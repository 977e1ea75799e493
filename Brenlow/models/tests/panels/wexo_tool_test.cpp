/*
 * Walks the tool catalogue by number and pins its exact texts. Each value from 0 up to the tool
 * count must lead from its raw text back to the same tool. Position matters too: values below 30
 * use one image prefix, and those from 30 on use another and have no vector key, so inserting a
 * tool in the first range shifts that border. The other tests fix single keys, titles and the
 * order of the raster palette.
 */
#include <gtest/gtest.h>

#include <set>

#include "Brenlow/models/tools/wexo_tool.h"

namespace brenlow {
namespace {

using enum wexo_tool;

TEST(ToolCatalogue, raw_values_are_exact_and_unique) {
  std::set<std::string_view> raws;
  for (int k = 0; k < wexo_tool_count; ++k) {
    auto tool = static_cast<wexo_tool>(k);
    raws.insert(wexo_tool_raw_value(tool));
    EXPECT_EQ(wexo_tool_from_raw(wexo_tool_raw_value(tool)), tool);
    EXPECT_FALSE(wexo_tool_title(tool).empty());
    EXPECT_FALSE(wexo_tool_symbol_name(tool).empty());
    EXPECT_TRUE(wexo_tool_image_name(tool).starts_with(k < 30 ? "ai_tool_" : "bq_tool_")) << k;
    if (k >= 30) {
      EXPECT_TRUE(wexo_tool_vector_key(tool).empty()) << "raster tools have no vector key";
    }
  }
  // The set drops duplicates, so 58 entries prove that no two tools share a raw text.
  EXPECT_EQ(raws.size(), 58u);
  EXPECT_EQ(wexo_tool_from_raw("select"), tool_selection);
  // Lookup is exact: "select" is found, "Select" is not.
  for (const char* text : {"Select", "", "Free Hand"}) EXPECT_FALSE(wexo_tool_from_raw(text)) << text;
}

TEST(ToolCatalogue, keys_and_button_hints) {
  for (wexo_tool tool : {tool_fhpath, tool_spray, tool_eraser, tool_line, tool_rect, tool_ellipse, tool_rounded_rect,
                         tool_polygon, tool_star, tool_straighten}) {
    EXPECT_TRUE(wexo_tool_shortcut_key(tool).empty()) << wexo_tool_raw_value(tool);
  }
  EXPECT_EQ(wexo_tool_vector_key(tool_line), "\\");
  EXPECT_EQ(wexo_tool_button_shortcut(tool_path, true), "P");
  // The rectangle has no shortcut key of its own, yet its button shows M when the flag is false.
  EXPECT_EQ(wexo_tool_button_shortcut(tool_rect, false), "M");
  EXPECT_EQ(wexo_tool_button_shortcut(tool_marquee_rect, false), "");
  EXPECT_EQ(wexo_tool_title(tool_eraser), wexo_tool_title(tool_eraser_raster));
  EXPECT_NE(wexo_tool_image_name(tool_eraser), wexo_tool_image_name(tool_eraser_raster));
  EXPECT_EQ(wexo_tool_title(tool_rect_raster), "Rectangle");
  EXPECT_FALSE(wexo_tool_uses_own_image(tool_text_pencil));
  EXPECT_TRUE(wexo_tool_uses_own_image(tool_text));
}

TEST(ToolCatalogue, raster_palette_keeps_group_leads_and_lone_tools) {
  EXPECT_EQ(raster_palette_tools(),
            (std::vector<wexo_tool>{tool_move_layer, tool_marquee_rect, tool_lasso, tool_wand, tool_crop,
                                    tool_eyedropper, tool_spot_heal, tool_paintbrush, tool_airbrush, tool_stamp,
                                    tool_eraser_raster, tool_gradient_raster, tool_bucket, tool_blur, tool_dodge,
                                    tool_line_raster, tool_path, tool_text, tool_hand, tool_zoom}));
  // The palette shows this group's lead although it is stored last, so a lead cannot be found by
  // taking a group's first member.
  EXPECT_EQ(raster_groups().back().first, tool_line_raster);
  EXPECT_EQ(raster_groups().back().second.back(), tool_line_raster) << "the shape group lists its lead last";
}

}  // namespace
}  // namespace brenlow
