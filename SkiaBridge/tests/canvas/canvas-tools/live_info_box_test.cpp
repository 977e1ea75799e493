// The live measurements box: repeats skipped, a held value sent late.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "platform/timer.h"

namespace skiabridge {

// Feeds sizes to a live info box and checks what reaches its sink and when. The first value goes
// out at once, later ones within the same frame interval are held, and the manual clock releases
// the newest of them. Ending the box sends one inactive message.
TEST(LiveInfoBox, skips_repeats_and_sends_the_last_held_value) {
  platform::ManualTimerClock clock;
  LiveInfoBox::Sink sink;
  // The box holds the sink's address, so the function assigned further down is picked up without
  // building a new box.
  LiveInfoBox box(&sink);
  box.publish({0, 0, 10, 10}, 0, false);
  EXPECT_FALSE(box.active()) << "nobody listens: nothing is published";
  std::vector<std::vector<double>> sent;
  sink = [&](bool active, double x, double y, double w, double h, double, bool) {
    sent.push_back({active ? 1.0 : 0.0, x, y, w, h});
  };
  box.publish({0, 0, 10, 10}, 0, false);
  box.publish({0, 0, 10.00005, 10}, 0, false);
  ASSERT_EQ(sent.size(), 1u) << "a change below 0.0001 is no change";
  box.publish({0, 0, 12, 10}, 0, false);
  box.publish({0, 0, 14, 10}, 0, false);
  EXPECT_EQ(sent.size(), 1u) << "held back within a 60th of a second";
  // 20 ms is past the 16.7 ms interval; 14 has replaced 12 as the held width, so one message goes
  // out, not two.
  clock.advance(std::chrono::milliseconds(20));
  ASSERT_EQ(sent.size(), 2u) << "the pointer stopped: the last size still arrives";
  EXPECT_DOUBLE_EQ(sent.back()[3], 14);
  box.end();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent.back()[0], 0.0);
  box.end();
  EXPECT_EQ(sent.size(), 3u) << "no box, nothing to end";
}

// A held value sent after the end would bring the box back, so the pending width 12 must never
// arrive.
TEST(LiveInfoBox, ending_drops_the_held_value) {
  platform::ManualTimerClock clock;
  std::vector<double> widths;
  LiveInfoBox::Sink sink = [&](bool active, double, double, double w, double, double, bool) {
    if (active) widths.push_back(w);
  };
  LiveInfoBox box(&sink);
  box.publish({0, 0, 10, 10}, 0, false);
  box.publish({0, 0, 12, 10}, 0, false);
  box.end();
  clock.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(widths, std::vector<double>{10});
}

}  // namespace skiabridge
