// Timers under the test clock: they wait for advance() and fire in deadline
// order, also those that firing timers start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/main_queue.h"
#include "platform/timer.h"

namespace {

using namespace std::chrono_literals;

TEST(ManualTimerClock, timers_fire_in_deadline_order_only_when_time_is_advanced) {
  platform::ManualTimerClock clock;
  std::vector<std::string> fired;
  platform::Timer late = platform::Timer::once(200ms, [&] { fired.push_back("late"); });
  platform::Timer early = platform::Timer::once(50ms, [&] { fired.push_back("early"); });
  platform::Timer cancelled = platform::Timer::once(100ms, [&] { fired.push_back("cancelled"); });
  cancelled.cancel();
  // A deadline counts as reached when the time equals it: at 49 ms the 50 ms timer waits, and one
  // more millisecond fires it.
  clock.advance(49ms);
  EXPECT_TRUE(fired.empty());
  clock.advance(1ms);
  EXPECT_EQ(fired, std::vector<std::string>{"early"});
  EXPECT_FALSE(early.active()) << "a one-shot timer is spent once it fired";
  // Jumps from 50 ms to 1050 ms, past the cancelled timer's 100 ms and the late one's 200 ms. Only
  // the late one fires, and nothing stays pending.
  clock.advance(1s);
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(clock.pending(), 0u);
}

TEST(ManualTimerClock, a_timer_started_while_firing_fires_within_the_same_advance_when_due) {
  platform::ManualTimerClock clock;
  std::vector<long long> at;
  // Lives outside the callback that fills it, because a timer destroyed at the end of that
  // callback would never fire.
  platform::Timer second;
  platform::Timer first = platform::Timer::once(100ms, [&] {
    at.push_back(clock.now().count());
    second = platform::Timer::once(100ms, [&] { at.push_back(clock.now().count()); });
  });
  platform::Timer ticks = platform::Timer::repeating(70ms, [&] {});
  // During a callback the clock reads that timer's own deadline, not the target of 250. The first
  // fires at 100 and starts the second, which is due at 100 + 100 = 200 and so still falls within
  // this advance.
  clock.advance(250ms);
  EXPECT_EQ(at, (std::vector<long long>{100, 200}));
  // A repeating timer always has a next deadline, so it has to be cancelled before the pending
  // count can reach zero.
  ticks.cancel();
  EXPECT_EQ(clock.pending(), 0u);
}

TEST(ManualTimerClock, destroying_a_timer_before_its_deadline_keeps_it_from_firing) {
  platform::ManualTimerClock clock;
  int fired = 0;
  {
    platform::Timer scoped = platform::Timer::once(10ms, [&] { ++fired; });
  }
  clock.advance(20ms);
  EXPECT_EQ(fired, 0);
}

TEST(ManualTimerClock, timers_left_waiting_go_on_in_real_time_when_the_clock_goes) {
  bool fired = false;
  // Declared outside the block so that it outlives the manual clock: 20 of its 30 ms are used up
  // there, and the rest passes in real time.
  platform::Timer left;
  {
    platform::ManualTimerClock clock;
    left = platform::Timer::once(30ms, [&] { fired = true; });
    clock.advance(20ms);
  }
  EXPECT_TRUE(left.active());
  EXPECT_TRUE(platform::run_main_queue_until([&] { return fired; }, 2s)) << "the 10 ms it had left";
}

}  // namespace
