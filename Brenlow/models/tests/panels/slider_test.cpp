/*
 * Drives a slider through its pointer calls and checks the values it computes and the order of its
 * callbacks. A recorder supplies the bound value and the callbacks and writes down each call.
 * During a drag the slider holds a draft value that it previews; the release writes it to the
 * binding, commits it and ends the edit. Further tests cover a disabled slider, a drag that is cut
 * short, values outside the range and the control's sizes.
 */
#include "Brenlow/models/controls/WexoSlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenlow {

namespace {

// A slider over `value` that records its callbacks in order.
struct Recorder {
  double value = 0;
  std::vector<std::string> calls;

  // The callbacks capture this recorder by pointer, so it must outlive the slider and stay at the
  // same address. The tests declare it first, which destroys it last.
  WexoSlider::Config config(double lower, double upper, std::optional<double> step = std::nullopt) {
    WexoSlider::Config c;
    c.value = {[this] { return value; }, [this](double v) {
                 value = v;
                 calls.push_back("set " + std::to_string(v));
               }};
    c.lower = lower;
    c.upper = upper;
    c.step = step;
    c.onPreview = [this](double v) { calls.push_back("preview " + std::to_string(v)); };
    c.onEditingChanged = [this](bool on) { calls.push_back(on ? "begin" : "end"); };
    c.onCommit = [this](double v) { calls.push_back("commit " + std::to_string(v)); };
    return c;
  }
};

TEST(Slider, pointer_positions_map_to_snapped_values_in_the_range) {
  struct Case {
    double lower, upper;
    std::optional<double> step;
    double width, x;
    double value;
  } cases[] = {
      {0, 100, 1, 220, 5, 0},     {0, 100, 1, 220, 215, 100},  {0, 100, 1, 220, 110, 50},
      {0, 100, 1, 220, -40, 0},   {0, 100, 1, 220, 400, 100},  {0, 10, 4, 110, 105, 10},
      {0, 10, 4, 110, 55, 4},     {1, 10, 2, 110, 5, 1},       {1, 10, 2, 110, 105, 10},
      {1, 10, 2, 110, 5 + 100 * (2.0 / 9), 3},                 {0, 10, 4, 110, 5 + 100 * 0.2, 4},
      {0, 1, std::nullopt, 110, 30, 0.25},                     {0, 1, 0.0, 110, 30, 0.25},
      {0, 1, -1.0, 110, 30, 0.25}, {5, 5, 1, 110, 80, 5},      {0, 10, std::nullopt, 8, 5.5, 5},
      {0, 10, std::nullopt, 0, 50, 10},
  };
  // The track is inset by 5 at both ends: x = 30 in a width of 110 gives 25 / 100 = 0.25. Steps
  // count from the lower bound, so 1 to 10 by 2 has a stop at 3, and the upper bound can be
  // reached even off the grid. A zero or negative step means no snapping. With a width of 8 or 0
  // the results match a track of length 1, which avoids a division by zero or less.
  for (const Case& c : cases) {
    Recorder r;
    WexoSlider slider(r.config(c.lower, c.upper, c.step));
    EXPECT_DOUBLE_EQ(slider.valueAtX(c.x, c.width), c.value) << c.lower << "..." << c.upper << " at " << c.x;
  }
  // A grid point exactly half-way rounds away from the lower bound.
  Recorder r;
  WexoSlider half(r.config(0, 10, 4));
  // x = 25 stands for 2, which is half a step of 4, and it goes up to 4 instead of down to 0.
  EXPECT_EQ(half.valueAtX(5 + 100 * 0.2, 110), 4);
}

TEST(Slider, a_click_without_movement_is_a_whole_drag) {
  Recorder r;
  WexoSlider slider(r.config(0, 100, 1));
  slider.dragChanged(110, 220);
  slider.endDrag();
  // The binding is set before the commit, so a commit handler that reads the bound value already
  // finds the new one.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"begin", "preview 50.000000", "set 50.000000", "commit 50.000000", "end"}));
  EXPECT_FALSE(slider.dragging());
  EXPECT_FALSE(slider.draft());
}

TEST(Slider, the_binding_waits_for_the_release_unless_asked_to_follow) {
  for (bool follow : {false, true}) {
    Recorder r;
    r.value = 10;
    WexoSlider::Config config = r.config(0, 100, 1);
    config.updatesBindingDuringDrag = follow;
    WexoSlider slider(config);
    slider.dragChanged(5 + 210 * 0.3, 220);
    slider.dragChanged(5 + 210 * 0.4, 220);
    // Moves that snap to the same value cost nothing.
    slider.dragChanged(5 + 210 * 0.401, 220);
    // Without following, the binding keeps its old 10 until the release, while the display and the
    // knob already use the draft.
    EXPECT_EQ(r.value, follow ? 40 : 10);
    EXPECT_EQ(slider.displayedValue(), 40);
    EXPECT_EQ(slider.knobX(220), 5 + 210 * 0.4);
    int previews = 0;
    for (const std::string& call : r.calls) previews += call.rfind("preview", 0) == 0;
    // Positions 0.3 and 0.4 snap to 30 and 40 and are previewed; 0.401 is 40.1, snaps to 40 again
    // and is not.
    EXPECT_EQ(previews, 2);
    slider.endDrag();
    EXPECT_EQ(r.value, 40);
    EXPECT_EQ(r.calls.back(), "end");
  }
}

TEST(Slider, a_disabled_slider_ignores_the_pointer) {
  Recorder r;
  WexoSlider slider(r.config(0, 100, 1));
  slider.set_enabled(false);
  slider.dragChanged(110, 220);
  slider.endDrag();
  EXPECT_TRUE(r.calls.empty());
  EXPECT_FALSE(slider.dragging());
}

TEST(Slider, a_drag_cut_short_ends_once_only_with_pointer_tracking) {
  for (bool appkit : {false, true}) {
    Recorder r;
    WexoSlider::Config config = r.config(0, 100, 1);
    config.appkitDrag = appkit;
    WexoSlider slider(config);
    slider.dragChanged(110, 220);
    // The owner refreshes during the drag: the drag carries on.
    slider.reconfigure(config);
    EXPECT_TRUE(slider.dragging());
    slider.endAppKitDragOnDisappear();
    // The second call must do nothing, or the owner would see two ends for a single begin.
    slider.endAppKitDragOnDisappear();
    EXPECT_EQ(slider.dragging(), !appkit);
    // With pointer tracking the draft of 50 is written as at a normal release. Without it the call
    // leaves the drag open and the value at 0.
    EXPECT_EQ(r.value, appkit ? 50 : 0);
    int ends = 0;
    for (const std::string& call : r.calls) ends += call == "end";
    EXPECT_EQ(ends, appkit ? 1 : 0);
  }
}

TEST(Slider, out_of_range_values_show_at_the_bound_without_being_rewritten) {
  Recorder r;
  r.value = 150;
  WexoSlider slider(r.config(0, 100));
  EXPECT_EQ(slider.displayedValue(), 100);
  EXPECT_EQ(slider.knobX(220), 215);
  EXPECT_EQ(slider.accessibilityValue(), "100");
  EXPECT_EQ(r.value, 150);
  r.value = 1.0 / 3;
  // The bound value changed after the slider was built, so this also shows that it is read through
  // the getter each time.
  EXPECT_EQ(slider.accessibilityValue(), "0.333333");
  WexoSlider flat(r.config(5, 5));
  // A range of zero length has no fraction to compute, so the knob rests at the left inset.
  EXPECT_EQ(flat.knobX(220), 5);
}

TEST(Slider, geometry_follows_the_size_and_scale_line_switches) {
  Recorder r;
  WexoSlider::Config config = r.config(0, 1);
  EXPECT_EQ(WexoSlider(config).geometry().height, 16);
  config.showsTicks = true;
  EXPECT_EQ(WexoSlider(config).geometry().height, 24);
  EXPECT_TRUE(WexoSlider(config).geometry().scale_line);
  // Ticks are still switched on here, so the compact form has to win over them: height 12 and no
  // scale line.
  config.compact = true;
  WexoSlider::Geometry compact = WexoSlider(config).geometry();
  EXPECT_EQ(compact.height, 12);
  EXPECT_FALSE(compact.scale_line);
  EXPECT_EQ(compact.knob_height, 10);
}

}  // namespace

}  // namespace brenlow
