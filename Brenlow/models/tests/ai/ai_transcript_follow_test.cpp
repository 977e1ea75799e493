// The AI console transcript's following of its newest line, on a clock and
// a queue the test turns by hand.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Brenlow/models/ai/WexoAITranscriptFollow.h"

namespace {

using brenlow::ai::WexoAITranscriptFollow;

// Plays the host of the follower by hand: time is a field, scrolls are counted, and deferred work
// waits in a queue until a test runs it. A test reports a viewport height, then content bottoms. A
// bottom minus that height is the distance left to scroll, and moving the clock on a second ends
// the window that follows a jump.
struct Follow {
  Follow() {
    f.now = [this] { return clock; };
    f.scroll_to_bottom = [this] { ++scrolls; };
    // The delay is dropped, so one run_queued call runs the next-turn scroll and the later one
    // alike.
    f.later = [this](double, std::function<void()> task) { queued.push_back(std::move(task)); };
  }
  void run_queued() {
    std::vector<std::function<void()>> tasks;
    // Swapping first keeps the loop valid if a task queues another; that one waits for the next
    // call.
    tasks.swap(queued);
    for (auto& t : tasks) t();
  }
  WexoAITranscriptFollow f;
  double clock = 100;
  int scrolls = 0;
  std::vector<std::function<void()>> queued;
};

TEST(AITranscriptFollow, a_jump_scrolls_now_next_turn_and_later_then_corrects_six_times_at_most) {
  Follow t;
  t.f.viewport_changed(300);
  EXPECT_EQ(t.scrolls, 1);
  t.run_queued();
  EXPECT_EQ(t.scrolls, 3);
  // The clock stands still, so all seven fall in the window: 3 scrolls plus 6 corrections make 9.
  for (int i = 0; i < 7; ++i) t.f.content_bottom_changed(300 + 100 + i);
  EXPECT_EQ(t.scrolls, 9) << "a seventh measurement in the window changes nothing";
  EXPECT_TRUE(t.f.stick_bottom);
}

TEST(AITranscriptFollow, scrolling_up_past_forty_points_after_the_window_stops_following) {
  struct Case {
    double distance;
    bool following;
  };
  // Exactly 40 still follows; 41 does not.
  for (const Case& c : std::vector<Case>{{40, true}, {41, false}, {10, true}}) {
    Follow t;
    t.f.viewport_changed(300);
    t.clock += 1;
    t.f.content_bottom_changed(300 + c.distance);
    EXPECT_EQ(t.f.stick_bottom, c.following) << c.distance;
  }
  Follow t;
  t.f.content_bottom_changed(900);
  EXPECT_EQ(t.f.transcript_bottom, 900);
  EXPECT_TRUE(t.f.stick_bottom) << "nothing changes before the visible height is known";
  EXPECT_EQ(t.scrolls, 0);
}

TEST(AITranscriptFollow, coming_back_into_the_zone_after_enough_travel_follows_again) {
  Follow t;
  t.f.viewport_changed(300);  // zone 105
  t.clock += 1;
  t.f.content_bottom_changed(800);  // 500 up
  ASSERT_FALSE(t.f.stick_bottom);
  t.f.content_bottom_changed(410);
  EXPECT_FALSE(t.f.stick_bottom) << "110 points above is outside the zone";
  const int before = t.scrolls;
  // From 800 to 400 is 400 points of travel, and 100 lies inside the zone of 105.
  t.f.content_bottom_changed(400);
  EXPECT_TRUE(t.f.stick_bottom);
  EXPECT_EQ(t.scrolls, before + 1) << "100 points above jumps";

  Follow small;
  small.f.viewport_changed(300);
  small.clock += 1;
  small.f.content_bottom_changed(360);
  ASSERT_FALSE(small.f.stick_bottom);
  // At 50 points above, this is inside the zone, but only 10 points were travelled from 360.
  small.f.content_bottom_changed(350);
  EXPECT_FALSE(small.f.stick_bottom) << "travel below 24 points does not jump";
  const int scrolls = small.scrolls;
  small.f.content_bottom_changed(340);
  EXPECT_TRUE(small.f.stick_bottom) << "40 points follows again";
  EXPECT_EQ(small.scrolls, scrolls) << "without a jump";

  Follow tiny;
  tiny.f.viewport_changed(100);  // zone 40
  tiny.clock += 1;
  tiny.f.content_bottom_changed(300);
  // 155 points of travel are enough, but 45 above is outside the zone of 40.
  tiny.f.content_bottom_changed(145);
  EXPECT_FALSE(tiny.f.stick_bottom);
}

TEST(AITranscriptFollow, new_lines_follow_only_while_stuck_and_equal_viewports_change_nothing) {
  Follow t;
  t.f.viewport_changed(300);
  const int after_first = t.scrolls;
  t.f.viewport_changed(300);
  EXPECT_EQ(t.scrolls, after_first);
  t.f.follow_if_stuck();
  EXPECT_EQ(t.scrolls, after_first + 1);
  t.clock += 1;
  t.f.content_bottom_changed(600);
  ASSERT_FALSE(t.f.stick_bottom);
  const int reading = t.scrolls;
  t.f.follow_if_stuck();
  // A new height must not scroll either once following has stopped.
  t.f.viewport_changed(280);
  EXPECT_EQ(t.scrolls, reading) << "a reader is left where they are";
  t.f.jump_to_bottom();
  EXPECT_TRUE(t.f.stick_bottom);
}

}  // namespace
