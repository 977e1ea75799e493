/*
 * Checks how a page's reported geometry becomes ruler rectangles, tick origins and a click
 * position, and which reports are refused.
 */
#include <gtest/gtest.h>

#include "Brenlow/models/window-state/WexoNativeRulersVM.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

TEST(NativeRulers, overlay_layout_and_click_position_follow_the_page_geometry) {
  const json reported = {{"cx", 100}, {"cy", 50},  {"cw", 900},       {"ch", 700},       {"wx", 40},  {"wy", 30},
                         {"ww", 800}, {"wh", 600}, {"contentX", 20}, {"contentY", 10}, {"zoom", 2}};
  const std::optional<WexoRulerGeom> geom = WexoRulerGeom::from_dict(reported);
  ASSERT_TRUE(geom);
  const std::optional<WexoNativeRulersLayout> layout = native_rulers_layout(geom);
  ASSERT_TRUE(layout);
  // Both strips are 16 thick: the vertical one starts at 40 - 16 = 24, beside the window area.
  EXPECT_EQ(layout->horizontal, (WexoRect{40, 30, 800, 16}));
  EXPECT_EQ(layout->vertical, (WexoRect{24, 30, 16, 600}));
  EXPECT_EQ(layout->corner, (WexoRect{24, 30, 16, 16}));
  // The numbers fit cx - wx + contentX = 100 - 40 + 20 = 80, and likewise 50 - 30 + 10 = 30
  // vertically.
  EXPECT_EQ(layout->horizontal_base, 80);
  EXPECT_EQ(layout->vertical_base, 30);
  // The area's middle height is 30 + 600 / 2 = 330, and (330 - 50 - 10) / 2 = 135.
  EXPECT_EQ(native_rulers_click_position(*geom, "h"), 135);

  WexoRulerGeom left = *geom;
  // Content far to the right would give a negative position, which stops at 0.
  left.cx = 2000;
  EXPECT_EQ(native_rulers_click_position(left, "v"), 0);

  for (const char* key : {"zoom", "ww", "wh"}) {
    json bad = reported;
    bad[key] = 0;
    EXPECT_FALSE(native_rulers_layout(WexoRulerGeom::from_dict(bad))) << key;
  }
  json missing = reported;
  missing.erase("contentY");
  EXPECT_FALSE(WexoRulerGeom::from_dict(missing));
  // Numeric text is not converted.
  json text = reported;
  text["cx"] = "100";
  EXPECT_FALSE(WexoRulerGeom::from_dict(text));
  EXPECT_FALSE(native_rulers_layout(std::nullopt));
}

}  // namespace
}  // namespace brenlow
