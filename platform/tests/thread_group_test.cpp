/*
 * Runs short bodies through ThreadGroup and checks its life cycle: start hands a body to a new
 * thread, quit refuses further starts and waits up to a bound, and resume opens the group again.
 */
#include "platform/thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ThreadGroup, quit_waits_for_a_running_body_and_nothing_starts_after) {
  platform::ThreadGroup group;
  std::atomic<bool> finished{false};
  ASSERT_TRUE(group.start([&] {
    std::this_thread::sleep_for(100ms);
    finished = true;
  }));
  EXPECT_TRUE(group.quit(5s));
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(group.running(), 0u);
  bool ran = false;
  EXPECT_FALSE(group.start([&] { ran = true; }));
  EXPECT_FALSE(ran);
  group.resume();
  EXPECT_TRUE(group.start([&] { ran = true; }));
  EXPECT_TRUE(group.quit(5s));
  EXPECT_TRUE(ran);
}

TEST(ThreadGroup, a_body_past_the_bound_is_reported_and_joined_by_the_destructor) {
  // Declared outside the block because the thread still uses both while the group's destructor
  // waits for it.
  std::atomic<bool> release{false}, finished{false};
  {
    platform::ThreadGroup group;
    ASSERT_TRUE(group.start([&] {
      while (!release) std::this_thread::sleep_for(1ms);
      finished = true;
    }));
    EXPECT_FALSE(group.quit(20ms));
    EXPECT_EQ(group.running(), 1u);
    // Set before the block ends: the destructor waits without a bound, so a body still looping
    // would hang it.
    release = true;
  }
  EXPECT_TRUE(finished.load());
}

TEST(ThreadGroup, a_throwing_body_ends_its_thread_and_what_it_holds_goes_with_it) {
  platform::ThreadGroup group;
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  ASSERT_TRUE(group.start([held = std::move(held)] { throw std::runtime_error("refused"); }));
  EXPECT_TRUE(group.quit(5s));
  // The closure was the only owner left after the move, so an expired pointer shows that the
  // closure itself was destroyed.
  EXPECT_TRUE(watch.expired());
  group.resume();
  // Many short bodies: each ended one is joined by a later start or the quit.
  std::atomic<int> count{0};
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(group.start([&] { ++count; }));
  EXPECT_TRUE(group.quit(5s));
  EXPECT_EQ(count.load(), 64);
}

}  // namespace
