#include "raster-engine/compositor/damage_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace photodoc {
namespace {

// A 600 × 300 composite: three tile columns (the last 88 wide), two tile rows.
DamageTracker tracker_600x300() {
  DamageTracker d;
  d.resize(600, 300);
  d.composited(false);
  d.take_display();
  return d;
}

TEST(DamageTracker, rectangles_merge_per_tile_and_clip_to_the_composite) {
  struct Case {
    const char* name;
    std::vector<IRect> added;
    std::vector<IRect> damage;
  };
  const Case cases[] = {
      {"two boxes in one tile become their bounds", {{10, 10, 20, 20}, {30, 40, 50, 60}}, {{10, 10, 50, 60}}},
      {"a box across a tile edge joins back along the row", {{100, 250, 120, 270}}, {{100, 250, 120, 270}}},
      {"boxes that line up in neighbouring tiles join",
       {{0, 200, 10, 256}, {0, 256, 10, 300}},
       {{0, 200, 10, 300}}},
      {"boxes that do not line up stay apart",
       {{0, 200, 10, 256}, {2, 256, 10, 300}},
       {{0, 200, 10, 256}, {2, 256, 10, 300}}},
      {"boxes past the edges are clipped",
       {{-50, -50, 10, 10}, {290, 590, 400, 700}},
       {{0, 0, 10, 10}, {290, 590, 300, 600}}},
      {"a box wholly outside adds nothing", {{400, 0, 500, 10}, {0, 600, 10, 700}}, {}},
      {"an empty box adds nothing", {{20, 20, 20, 40}}, {}},
  };
  for (const Case& c : cases) {
    DamageTracker d = tracker_600x300();
    ASSERT_TRUE(d.clean()) << c.name;
    for (const IRect& r : c.added) d.add(r);
    EXPECT_EQ(d.composite().rects(), c.damage) << c.name;
    EXPECT_EQ(d.clean(), c.damage.empty()) << c.name;
  }
}

TEST(DamageTracker, a_resize_drops_damage_of_the_old_size_and_damages_the_new_one_whole) {
  DamageTracker d = tracker_600x300();
  d.add({280, 500, 300, 600});
  d.add_whole_layer(7);
  d.resize(100, 50);
  EXPECT_EQ(d.composite().rects(), (std::vector<IRect>{{0, 0, 50, 100}}));
  EXPECT_TRUE(d.take_whole_layers().empty());
  EXPECT_TRUE(d.take_display().empty());
}

// A frame composites what was damaged, hands it to the display stage once,
// and the next frame finds nothing to do.
TEST(DamageTracker, a_clean_frame_draws_nothing) {
  DamageTracker d = tracker_600x300();
  d.add({10, 10, 20, 20});
  d.composited(false);
  EXPECT_TRUE(d.clean());
  EXPECT_EQ(d.take_display().rects(), (std::vector<IRect>{{10, 10, 20, 20}}));
  EXPECT_TRUE(d.take_display().empty()) << "the display stage converts each area once";

  // Composited straight into a zoom level, the display stage already ran.
  d.add({10, 10, 20, 20});
  d.composited(true);
  EXPECT_TRUE(d.take_display().empty());

  // A property change keeps the frame busy until its plan was compared,
  // even when the plans draw the same.
  d.check_plan();
  EXPECT_FALSE(d.clean());
  d.add_plan_changes({});
  EXPECT_TRUE(d.clean());
  d.check_plan();
  d.add_plan_changes({{0, 590, 300, 610}});
  EXPECT_EQ(d.composite().rects(), (std::vector<IRect>{{0, 590, 256, 600}, {256, 590, 300, 600}}));

  // Whole layers wait for the frame and are handed out once.
  DamageTracker w = tracker_600x300();
  w.add_whole_layer(3);
  w.add_whole_layer(5);
  EXPECT_FALSE(w.clean());
  EXPECT_EQ(w.take_whole_layers(), (std::vector<std::uint64_t>{3, 5}));
  EXPECT_TRUE(w.clean());
}

TEST(DamageTracker, forgetting_the_display_damages_everything_again) {
  DamageTracker d = tracker_600x300();
  d.add({0, 0, 5, 5});
  d.composited(false);
  d.add_all_and_forget_display();
  EXPECT_TRUE(d.take_display().empty());
  EXPECT_EQ(d.composite().rects(), (std::vector<IRect>{{0, 0, 256, 600}, {256, 0, 300, 600}}));
}

}  // namespace
}  // namespace photodoc
