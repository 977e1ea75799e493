// The boot window: positions while collecting raise the baseline; while
// settling a rise is an edit; a quiet period ends it without one.
#include <gtest/gtest.h>

#include <vector>

#include "Brenlow/models/window-controller/WexoBootWindow.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

TEST(BootWindow, positions_end_it_only_when_they_rise_above_the_baseline_while_settling) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> before, during;
    std::int64_t baseline;
    // In the first row the baseline is the highest of 3, 5 and 4. Position 5 only equals it, so 6
    // at index 1 ends the window.
    int ending_position;  // index into `during` that ends it; -1: none
  } cases[] = {
      {"rise after collecting 3, 5, 4", {3, 5, 4}, {5, 6}, 5, 1},
      {"equal never ends it", {2}, {2, 2, 1}, 2, -1},
      {"a re-boot's 0 never lowers the baseline", {4, 0}, {0, 4, 5}, 4, 2},
      {"the first rise from nothing", {}, {1}, 0, 0},
  };
  for (const Case& c : cases) {
    // The clock is declared first so that it outlives the window, whose settling time it drives.
    platform::ManualTimerClock clock;
    WexoBootWindow window;
    for (std::int64_t position : c.before) EXPECT_FALSE(window.advance(position)) << c.name;
    EXPECT_EQ(window.undo_baseline(), c.baseline) << c.name;
    bool quiet = false;
    window.begin_settling([&] { quiet = true; });
    int ended_at = -1;
    for (std::size_t i = 0; i < c.during.size(); ++i) {
      if (window.advance(c.during[i])) ended_at = static_cast<int>(i);
    }
    EXPECT_EQ(ended_at, c.ending_position) << c.name;
    EXPECT_EQ(window.ended(), c.ending_position >= 0) << c.name;
    // Passes the whole settling period. After an edit the quiet callback must stay unrun even
    // though its time has come.
    clock.advance(WexoBootWindow::kSettlingPeriod);
    EXPECT_EQ(quiet, c.ending_position < 0) << c.name << ": the quiet end runs only without an edit";
    EXPECT_TRUE(window.ended());
    EXPECT_FALSE(window.settling());
  }
}

TEST(BootWindow, ended_is_final_even_when_settling_is_asked_again) {
  platform::ManualTimerClock clock;
  WexoBootWindow window;
  int quiet_ends = 0;
  window.begin_settling([&] { ++quiet_ends; });
  // Adds 10 where the first callback adds 1, so the count tells which of them ran.
  window.begin_settling([&] { quiet_ends += 10; });
  // One millisecond short of the two seconds, then exactly on it, to pin the moment of the quiet
  // end.
  clock.advance(1999ms);
  EXPECT_TRUE(window.settling());
  EXPECT_EQ(quiet_ends, 0);
  clock.advance(1ms);
  EXPECT_EQ(quiet_ends, 1) << "a second request while settling starts nothing";
  // Once ended, the window takes no new callback, and neither a high position nor more time wakes
  // it.
  window.begin_settling([&] { ++quiet_ends; });
  EXPECT_FALSE(window.settling());
  EXPECT_FALSE(window.advance(100));
  clock.advance(5s);
  EXPECT_EQ(quiet_ends, 1);
}

}  // namespace

}  // namespace brenlow
