// Frames, their stored text and the one flip between the two screen spaces.
#include "Brenlow/models/geometry/WexoRect.h"

#include <gtest/gtest.h>

#include <clocale>

namespace brenlow {

namespace {

TEST(WexoRect, frames_round_trip_through_their_text_in_any_locale) {
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // The locale text is copied because a later setlocale call may overwrite it. The locale belongs
  // to the whole process, so it is put back for the tests that follow.
  std::string restore = saved ? saved : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(rect_string({10.5, -20, 300, 400.25}), "{{10.5, -20}, {300, 400.25}}");
  std::setlocale(LC_NUMERIC, restore.c_str());
  const WexoRect frames[] = {{0, 0, 64, 320}, {-1440.5, 3, 1e-3, 123456789}};
  for (const WexoRect& frame : frames) EXPECT_EQ(rect_from_string(rect_string(frame)), frame);
}

TEST(WexoRect, text_that_is_no_frame_reads_as_zero_or_takes_what_numbers_it_has) {
  // Numbers are taken in order, absent ones stay 0 and a fifth is ignored. In the last row the
  // lone minus is no number, so 1 becomes x.
  struct Case {
    const char* text;
    WexoRect frame;
  } cases[] = {
      {"", {}},
      {"garbage", {}},
      {"{{1, 2}, {3}}", {1, 2, 3, 0}},
      {"1 2 3 4 5", {1, 2, 3, 4}},
      {"{{-5, +6}, {7e1, .5}}", {-5, 6, 70, 0.5}},
      {"{{a-b, 1}}", {1, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(rect_from_string(c.text), c.frame) << c.text;
}

// The new y is 1080 - 50 - 300 = 730, and the same sum from 730 gives 50 again.
TEST(WexoRect, flipping_between_spaces_is_its_own_inverse) {
  const WexoRect up{100, 50, 200, 300};
  const WexoRect down = flipped_rect(up, 1080);
  EXPECT_EQ(down, (WexoRect{100, 730, 200, 300}));
  EXPECT_EQ(flipped_rect(down, 1080), up);
}

TEST(WexoRect, intersections_and_overlaps) {
  const WexoRect a{0, 0, 10, 10};
  EXPECT_EQ(a.intersection({5, 5, 10, 10}), (WexoRect{5, 5, 5, 5}));
  EXPECT_EQ(a.intersection({20, 20, 1, 1}), WexoRect{});
  // Sharing an edge is no overlap.
  EXPECT_FALSE(a.overlaps({10, 0, 5, 5}));
  EXPECT_TRUE(a.overlaps({9.5, 0, 5, 5}));
}

}  // namespace

}  // namespace brenlow
