/*
 * Drives WexoDebugLog with a clock that moves only when a test moves it, so the seconds printed in
 * a line can be predicted. Lines added on the thread marked as main show up at once, while those
 * from another thread wait in the platform main queue until it is drained. SetUp therefore marks
 * the test thread first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace utilities {

namespace {

using namespace std::chrono_literals;

struct FakeClock {
  WexoDebugLog::Clock::time_point now{std::chrono::hours(1)};
  // The returned function points at this clock, which must outlive the log; the fixture owns the
  // clock and the logs are local to the tests.
  std::function<WexoDebugLog::Clock::time_point()> fn() {
    return [this] { return now; };
  }
};

class DebugLog : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  FakeClock clock;
};

TEST_F(DebugLog, repeats_count_from_the_previous_call_added_or_dropped) {
  WexoDebugLog log(clock.fn());
  log.add("layer", "New Adjustment Layer \u2014 invert");
  clock.now += 500ms;
  log.add("layer", "New Adjustment Layer \u2014 invert");
  clock.now += 700ms;
  log.add("layer", "New Adjustment Layer \u2014 invert");
  clock.now += 1000ms;
  log.add("layer", "New Adjustment Layer \u2014 invert");
  // The calls fall at 0, 0.5, 1.2 and 2.2 s. The third is 1.2 s after the written line but 0.7 s
  // after the dropped one, so it is dropped too; the fourth follows a full second later and is
  // written.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "0.00  layer New Adjustment Layer \u2014 invert");
  EXPECT_EQ(log.lines()[1], "2.20  layer New Adjustment Layer \u2014 invert");
}

TEST_F(DebugLog, only_the_immediately_previous_call_counts_and_keys_keep_tag_and_message_apart) {
  WexoDebugLog log(clock.fn());
  struct Call {
    const char* tag;
    const char* message;
  } calls[] = {{"a", "x"}, {"b", "x"}, {"a", "x"}, {"a b", "c"}, {"a", "b c"}, {"ERROR", ""}};
  for (const Call& c : calls) {
    clock.now += 10ms;
    log.add(c.tag, c.message);
  }
  ASSERT_EQ(log.lines().size(), 6u);
  // These two lines read alike, yet neither is taken for a repeat of the other.
  EXPECT_EQ(log.lines()[3], "0.03  a b c");
  EXPECT_EQ(log.lines()[4], "0.04  a b c");
  EXPECT_EQ(log.lines()[5], "0.05  ERROR");
}

TEST_F(DebugLog, keeps_the_newest_500_lines_and_tells_observers) {
  WexoDebugLog log(clock.fn());
  int told = 0;
  std::uint64_t id = log.add_observer([&] { ++told; });
  for (int i = 0; i < 501; ++i) {
    clock.now += 2s;
    log.add("doc", std::to_string(i));
  }
  ASSERT_EQ(log.lines().size(), 500u);
  // The line stamped 0.00 was pushed out by the 501st.
  EXPECT_EQ(log.lines().front(), "2.00  doc 1");
  EXPECT_EQ(log.lines().back(), "1000.00  doc 500");
  EXPECT_EQ(told, 501);
  log.remove_observer(id);
  log.clear();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(told, 501);
}

TEST_F(DebugLog, lines_from_other_threads_arrive_when_the_main_queue_runs) {
  WexoDebugLog log(clock.fn());
  std::thread([&] { log.add("filter", "Gaussian Blur"); }).join();
  EXPECT_TRUE(log.lines().empty());
  platform::drain_main_queue();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "0.00  filter Gaussian Blur");
}

TEST_F(DebugLog, a_line_queued_for_a_log_that_is_gone_is_dropped) {
  {
    WexoDebugLog log(clock.fn());
    std::thread([&] { log.add("filter", "late"); }).join();
  }
  // The queued work still runs and counts as one, though its log is already destroyed.
  EXPECT_EQ(platform::drain_main_queue(), 1);
}

}  // namespace

}  // namespace utilities
