// The view preferences as every canvas receives them, each key read by its rule.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Brenlow/models/window-controller/view_preferences.h"
#include "packages/utilities/settings/CRSettings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using skiabridge::WexoCanvasViewOptions;
using skiabridge::WexoGridConfig;
using skiabridge::WexoSnapConfig;

class ViewPreferences : public ::testing::Test {
 protected:
  // Declared before the defaults, whose file lies in this folder. Each test gets its own fixture,
  // so no stored value passes from one test to another.
  korvi::testing::TempDir dir_;
  platform::UserDefaults defaults_{dir_ / "defaults.json"};
  utilities::CRSettings settings_;
};

TEST_F(ViewPreferences, with_nothing_stored_a_canvas_gets_the_defaults) {
  WexoCanvasViewOptions options = read_view_preferences(defaults_, settings_, false, false);
  // The comparison with a default-built struct checks every compared field at once; the lines
  // after it pin single values, so a changed default in the struct is noticed too.
  EXPECT_EQ(options, WexoCanvasViewOptions{});
  EXPECT_FALSE(options.grid_visible);
  EXPECT_EQ(options.page_margin, 36);
  EXPECT_TRUE(options.smart_guides);
  EXPECT_TRUE(options.snap_to_point);
  EXPECT_EQ(options.display_quality, 1);
  EXPECT_TRUE(options.realtime_zoom);
  EXPECT_EQ(read_snap_preferences(defaults_), (WexoSnapConfig{false, 10, 0}));
}

TEST_F(ViewPreferences, stored_values_are_read_by_their_rules_never_clamped_to_the_nearest) {
  // Each case fills one of the two member pointers and leaves the other null, since the margin
  // lies in the options themselves and the subdivisions in the grid inside them.
  struct Case {
    const char* key;
    nlohmann::json stored;
    double WexoCanvasViewOptions::*number;
    std::int32_t WexoGridConfig::*count;
    double expected;
  } cases[] = {
      {"wexo_grid_subdiv_x", 0, nullptr, &WexoGridConfig::subdiv_x, 1},
      {"wexo_grid_subdiv_x", -3, nullptr, &WexoGridConfig::subdiv_x, 1},
      {"wexo_grid_subdiv_y", 250, nullptr, &WexoGridConfig::subdiv_y, 100},
      {"wexo_grid_subdiv_y", 7, nullptr, &WexoGridConfig::subdiv_y, 7},
      {"wexo_page_margin", -5.0, &WexoCanvasViewOptions::page_margin, nullptr, 36},
      {"wexo_page_margin", 0.0, &WexoCanvasViewOptions::page_margin, nullptr, 0},
      {"wexo_page_margin", 18.5, &WexoCanvasViewOptions::page_margin, nullptr, 18.5},
  };
  // The two kinds of key treat bad values differently. Subdivisions are held within 1 to 100, so
  // -3 reads as 1 and 250 as 100. A negative margin falls back to the default, so -5 reads as 36
  // and not as 0.
  for (const Case& c : cases) {
    defaults_.set(c.key, c.stored);
    WexoCanvasViewOptions options = read_view_preferences(defaults_, settings_, false, false);
    double got = c.number ? options.*(c.number) : options.grid.*(c.count);
    EXPECT_EQ(got, c.expected) << c.key << " = " << c.stored.dump();
    // Removed again so that the next case starts with nothing stored.
    defaults_.remove(c.key);
  }
  // The smallest step accepted is 0.01 itself. Below it the default of 10 is used, so 0.005 reads
  // as 10 and is not raised to 0.01.
  const std::pair<double, double> steps[] = {{0.005, 10.0}, {0.01, 0.01}, {25.0, 25.0}, {-1.0, 10.0}};
  for (auto [stored, expected] : steps) {
    defaults_.set("wexo_grid_step", stored);
    defaults_.set("wexo_snap_step", stored);
    EXPECT_EQ(read_view_preferences(defaults_, settings_, false, false).grid.step, expected) << stored;
    EXPECT_EQ(read_snap_preferences(defaults_).step, expected) << stored;
  }
}

TEST_F(ViewPreferences, texts_compare_case_sensitively) {
  struct Case {
    const char* performance;
    int quality;
  } qualities[] = {{"fast", 0}, {"typical", 1}, {"high", 2}, {"High", 1}, {"", 1}};
  // Only the exact lower-case words count; "High" and the empty text both give 1, the same quality
  // as "typical".
  for (const Case& c : qualities) {
    defaults_.set("WexoDisplayPerformance", c.performance);
    EXPECT_EQ(read_view_preferences(defaults_, settings_, false, false).display_quality, c.quality) << c.performance;
  }
  defaults_.set("wexo_grid_origin", "margin");
  EXPECT_EQ(read_snap_preferences(defaults_).origin, 36) << "the margin's default is the origin";
  EXPECT_TRUE(read_view_preferences(defaults_, settings_, false, false).grid.origin_margin);
  // The snap origin follows the stored margin, so it moves from the default 36 to 20.
  defaults_.set("wexo_page_margin", 20.0);
  EXPECT_EQ(read_snap_preferences(defaults_).origin, 20);
  // With the capital M the text no longer matches, so the origin is 0 although a margin of 20 is
  // still stored.
  defaults_.set("wexo_grid_origin", "Margin");
  EXPECT_EQ(read_snap_preferences(defaults_).origin, 0);
  EXPECT_FALSE(read_view_preferences(defaults_, settings_, false, false).grid.origin_margin);
}

TEST_F(ViewPreferences, window_and_settings_values_come_from_their_owners) {
  settings_.pixel_preview = true;
  settings_.realtime_zoom = false;
  defaults_.set("wexo_smart_guides", false);
  defaults_.set("wexo_hide_guides", true);
  // The two flags passed here supply wireframe and the hidden bounding box, the settings object
  // supplies pixel preview and realtime zoom, and the defaults supply the guides. Smart guides and
  // realtime zoom are true by default, so reading false shows that the stored values arrived.
  WexoCanvasViewOptions options = read_view_preferences(defaults_, settings_, true, true);
  EXPECT_TRUE(options.wireframe);
  EXPECT_TRUE(options.bounding_box_hidden);
  EXPECT_TRUE(options.pixel_preview);
  EXPECT_FALSE(options.realtime_zoom);
  EXPECT_FALSE(options.smart_guides);
  EXPECT_TRUE(options.guides_hidden);
}

}  // namespace

}  // namespace brenlow
