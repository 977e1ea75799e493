/*
 * Covers reading a memory stall share from kernel pressure text and the monitor that polls a file
 * holding such text. The test rewrites a file of its own and moves a manual clock one interval at
 * a time, so each advance makes the monitor read the latest figure. Callbacks are counted to see
 * which changes are reported.
 */
#include "platform/memory_pressure.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/timer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;

TEST(MemoryPressure, stall_share_is_read_from_the_some_line_only) {
  struct Case {
    const char* text;
    std::optional<double> percent;
  };
  const Case cases[] = {
      {"some avg10=12.50 avg60=3.00 avg300=1.00 total=99\nfull avg10=40.00 avg60=0.00 avg300=0.00 total=5\n", 12.5},
      {"full avg10=40.00 avg60=0.00 avg300=0.00 total=5\nsome avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", 0.0},
      {"some avg60=3.00 total=99\n", std::nullopt},
      {"some avg10=abc avg60=3.00\n", std::nullopt},
      {"some avg10=250.00 avg60=3.00\n", std::nullopt},
      {"", std::nullopt},
      {"somebody avg10=50.00\n", std::nullopt},
  };
  // A missing, non-numeric or above 100 figure gives no value, which differs from a real 0.0. The
  // word "some" must match whole, so "somebody" is not taken for it.
  for (const Case& c : cases) EXPECT_EQ(platform::memory_stall_percent(c.text), c.percent) << c.text;
}

// The monitor calls once when the share rises past the threshold, not again
// while it stays high, and again after it fell below half and rose.
TEST(MemoryPressure, monitor_calls_once_per_rise_past_the_threshold) {
  korvi::testing::TempDir dir;
  const auto file = dir / "memory";
  const auto write = [&](const char* some) {
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // before the clock moves.
    std::ofstream(file) << "some avg10=" << some << " avg60=0.00 avg300=0.00 total=1\n";
  };
  platform::MemoryPressureMonitor missing(dir / "absent");
  EXPECT_FALSE(missing.start([] {})) << "kernels without the figures leave it idle";

  write("0.00");
  // Created before start(), so that the monitor's interval runs on this clock and not in real
  // time.
  platform::ManualTimerClock clock;
  platform::MemoryPressureMonitor monitor(file, 10.0);
  int calls = 0;
  ASSERT_TRUE(monitor.start([&] { ++calls; }, 1s));
  clock.advance(1s);
  EXPECT_EQ(calls, 0);
  write("25.00");
  clock.advance(1s);
  EXPECT_EQ(calls, 1);
  write("8.00");  // still above half the threshold: the same rise
  clock.advance(1s);
  write("30.00");
  clock.advance(1s);
  EXPECT_EQ(calls, 1);
  // 2 lies below 5, half the threshold of 10, so the monitor is armed again and the following 11
  // counts as a new rise.
  write("2.00");
  clock.advance(1s);
  write("11.00");
  clock.advance(1s);
  EXPECT_EQ(calls, 2);
  monitor.stop();
  // A running monitor would be armed again by 0 and would report the 50, so an unchanged count
  // shows that stop() ended the polling.
  write("0.00");
  clock.advance(1s);
  write("50.00");
  clock.advance(5s);
  EXPECT_EQ(calls, 2);
}

}  // namespace
