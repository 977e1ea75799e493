/*
 * Tests the pieces an options bar is built from: reference point labels, check box accessibility
 * text, pop-ups, number boxes and sliders. The interactive controls get a getter and a setter
 * bound to a WexoToolOptionsModel, which keeps its values in a UserDefaults file in a temporary
 * directory. The tests follow when a value travels from control to model: at once for a pop-up, on
 * commit for a number box, and at the end of a drag for a slider.
 */
#include "Brenlow/models/controls/options_bar_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

TEST(OptionsBarKit, reference_point_labels_name_the_clamped_cell) {
  struct Case {
    int row, column;
    const char* label;
  } cases[] = {{1, 1, "Middle Center Reference Point"}, {0, 2, "Top Right Reference Point"},
               {-1, 5, "Top Right Reference Point"},    {2, 0, "Bottom Left Reference Point"},
               {9, -3, "Bottom Left Reference Point"}};
  // Rows and columns run from 0 to 2 and are clamped separately: (-1, 5) becomes (0, 2), top
  // right, and (9, -3) becomes (2, 0), bottom left.
  for (const Case& c : cases) EXPECT_EQ(referencePointLabel(c.row, c.column), c.label);
}

TEST(OptionsBarKit, check_boxes_announce_on_and_off) {
  EXPECT_EQ(opt_check_a11y("Anti-aliased", "wexo.opt.wand.antialias", true).value, "on");
  EXPECT_EQ(opt_check_a11y("Anti-aliased", "wexo.opt.wand.antialias", false).value, "off");
  EXPECT_EQ(opt_check_a11y("Anti-aliased", "wexo.opt.wand.antialias", false).label, "Anti-aliased");
}

TEST(OptionsBarKit, pop_ups_write_the_chosen_option_at_once) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  WexoToolOptionsModel opts(defaults, nullptr);
  std::vector<std::pair<WexoToneRange, std::string>> options;
  for (const auto& c : option_cases<WexoToneRange>()) options.emplace_back(c.value, std::string(c.title));
  // The lambdas hold opts by reference, so opts has to outlive the popup; declaring it first
  // ensures that.
  WexoOptPopup<WexoToneRange> popup({[&] { return opts.burnRange(); }, [&](WexoToneRange r) { opts.set_burnRange(r); }},
                                    options);
  EXPECT_EQ(popup.titles(), (std::vector<std::string>{"Shadows", "Midtones", "Highlights"}));
  // Nothing is stored yet, so index 1 is the default, Midtones.
  EXPECT_EQ(popup.selectedIndex(), 1);
  popup.choose(2);
  EXPECT_EQ(defaults.get_string("bq.tool.burn.range", ""), "highlights");
  // Index 7 is past the three options and must leave the earlier choice in place.
  popup.choose(7);
  EXPECT_EQ(popup.selectedIndex(), 2);
}

TEST(OptionsBarKit, a_number_row_writes_the_option_only_when_the_box_commits) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  utilities::CRPrefUIObj pref(defaults);
  WexoToolOptionsModel opts(defaults, nullptr);
  WexoNumberBox box(opt_number_box_config("Tolerance:", {[&] { return opts.wandTolerance(); },
                                                         [&](double v) { opts.set_wandTolerance(v); }},
                                          "", 0, 255, 40, "wexo.opt.wand.tolerance"),
                    pref);
  EXPECT_EQ(box.text(), "32");
  box.focusGained();
  box.set_text("300");
  // The missing key shows two things: typing does not store, and reading the default of 32 did not
  // write it either.
  EXPECT_FALSE(defaults.contains("bq.tool.wand.tolerance"));
  box.commit();
  // Commit clamps 300 to the box's maximum of 255, and the box then shows the clamped number.
  EXPECT_EQ(defaults.get_double("bq.tool.wand.tolerance", 0), 255);
  EXPECT_EQ(box.text(), "255");
}

TEST(OptionsBarKit, a_slider_drag_shows_pointer_values_and_writes_the_option_once) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  utilities::CRPrefUIObj pref(defaults);
  WexoToolOptionsModel opts(defaults, nullptr);
  opts.set_brushOpacity(10);
  int writes = 0;
  // Added after the opacity is set to 10, so that first write is not counted.
  opts.add_observer([&] { ++writes; });
  WexoOptSlider row("Opacity:", {[&] { return opts.brushOpacity(); }, [&](double v) { opts.set_brushOpacity(v); }},
                    "%", 0, 100, "wexo.opt.brush.opacity", pref);
  EXPECT_EQ(row.sliderAxID(), "wexo.opt.brush.opacity.slider");
  EXPECT_EQ(row.box().text(), "10");
  // The arguments are the pointer's x and the slider's width. Of 110 units, 5 at each end lie
  // outside the track, so x = 45 means (45 - 5) / 100, or 40 %.
  row.slider().dragChanged(5 + 100 * 0.25, 110);
  row.slider().dragChanged(5 + 100 * 0.40, 110);
  // While dragging, the new value lives only in the row's draft: the box shows 40 while the model
  // still holds 10.
  EXPECT_EQ(opts.brushOpacity(), 10);
  EXPECT_EQ(row.box().text(), "40");
  EXPECT_EQ(writes, 0);
  row.slider().endDrag();
  EXPECT_EQ(opts.brushOpacity(), 40);
  EXPECT_EQ(writes, 1);
  EXPECT_FALSE(row.draft());
  EXPECT_EQ(row.box().text(), "40");
  // A value the model rounds shows as stored.
  row.slider().dragChanged(5 + 100 * 0.333, 110);
  // The drag ends at 33.3, the model keeps 33, and with the draft gone the box reads the model
  // again.
  row.slider().endDrag();
  EXPECT_EQ(row.box().text(), "33");
}

}  // namespace

}  // namespace brenlow
