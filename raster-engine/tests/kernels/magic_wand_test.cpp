/*
 * Checks the magic wand in two halves: wand_range turns sampled pixels into a low and high limit
 * per channel, and wand_select turns such a range into a coverage mask with its bounding rect.
 * Most tests set the range fields by hand, so that the selection step is judged alone, while the
 * connectivity test chains the two calls. Two small helpers wrap test planes as a one-channel or
 * three-channel source. Rects run top, left, bottom, right, with the last two exclusive.
 */
#include "raster-engine/kernels/magic_wand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// The source only points into the plane's samples, so the plane must outlive it and keep its
// buffer. The two unused channels stay null with stride 0, and a count of 1 goes with that.
WandSource grey(Plane8T& plane) {
  WandSource s;
  s.planes = {plane.samples.data(), nullptr, nullptr};
  s.strides = {plane.stride, 0, 0};
  s.count = 1;
  s.width = plane.cols;
  s.height = plane.rows;
  return s;
}

// The size comes from r alone, so g and b must be at least as large.
WandSource rgb(Plane8T& r, Plane8T& g, Plane8T& b) {
  WandSource s;
  s.planes = {r.samples.data(), g.samples.data(), b.samples.data()};
  s.strides = {r.stride, g.stride, b.stride};
  s.count = 3;
  s.width = r.cols;
  s.height = r.rows;
  return s;
}

// Graded weights show in the mask next to a selected pixel, so row 0 is a
// selected run and row 1 holds the values under test.
TEST(WandSelect, weights_grade_by_distance_beyond_the_tolerance) {
  struct Case {
    int value;
    int weight;
  };
  // Range 100..120, tolerance 10: full match 90..130, then 65 levels down.
  const Case primary[] = {{90, 255}, {130, 255}, {131, 251}, {89, 251}, {194, 3}, {195, 0}, {20, 0}};
  // Every pixel starts at 110, inside the range, and only row 1 is overwritten. Row 0 therefore
  // stays selected and gives each tested pixel a selected neighbour.
  Plane8T plane(2, 7, 110);
  for (int i = 0; i < 7; ++i) plane.at(1, i) = static_cast<std::uint8_t>(primary[i].value);
  WandRange range;
  range.lo[0] = 100;
  range.hi[0] = 120;
  Plane8 mask;
  IRect bounds;
  ASSERT_TRUE(wand_select(grey(plane), range, {10, true, false}, nullptr, 0, {}, mask, bounds, nullptr));
  // Fractions are dropped: 131 is one level past 130, so 255·64/65 = 251.08 gives 251, and 194 is
  // 64 levels past it, so 255/65 = 3.92 gives 3.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(mask.row(1)[i], primary[i].weight) << primary[i].value;
  // Difference channels: allowance 5 around 127 (R = G = B), 33 levels.
  const Case difference[] = {{10, 255}, {12, 247}, {75, 0}, {74, 7}};
  Plane8T r(2, 4, 100), g(2, 4, 100), b(2, 4, 100);
  for (int i = 0; i < 4; ++i) {
    g.at(1, i) = static_cast<std::uint8_t>(100 + difference[i].value);
    b.at(1, i) = g.at(1, i);
  }
  // Entries 0 to 2 keep their defaults, so the grading seen here comes from the difference
  // channels 3 to 5.
  WandRange neutral;
  for (int k = 3; k < 6; ++k) neutral.lo[k] = neutral.hi[k] = 127;
  ASSERT_TRUE(wand_select(rgb(r, g, b), neutral, {10, true, false}, nullptr, 0, {}, mask, bounds, nullptr));
  // The weights fit half the channel difference: 12 apart is 6 steps from 127, one beyond the
  // allowance of 5, and 255·32/33 gives 247. At 74 it is 37 steps, 32 beyond, which leaves 255/33,
  // or 7.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mask.row(1)[i], difference[i].weight) << difference[i].value;
}

TEST(WandRange, takes_the_sample_extremes_trimmed_by_percent) {
  Plane8T plane(10, 10);
  // Each value equals its flat index, 0 to 99, so a limit tells directly which pixel supplied it.
  plane.fill([](int y, int x) { return static_cast<std::uint8_t>(10 * y + x); });
  WandRange range;
  ASSERT_TRUE(wand_range(grey(plane), nullptr, 0, {2, 3, 5, 8}, 0, range));
  // Rows 2 to 4 and columns 3 to 7 are sampled, so the smallest value is 23 and the largest 47.
  EXPECT_EQ(range.lo[0], 23);
  EXPECT_EQ(range.hi[0], 47);
  ASSERT_TRUE(wand_range(grey(plane), nullptr, 0, {0, 0, 10, 10}, 10, range));
  EXPECT_EQ(range.lo[0], 10);  // ten of the hundred values cut at each end
  EXPECT_EQ(range.hi[0], 89);
  // Cutting all hundred samples at each end leaves none, yet the call succeeds and both limits end
  // at 255.
  ASSERT_TRUE(wand_range(grey(plane), nullptr, 0, {0, 0, 10, 10}, 100, range));
  EXPECT_EQ(range.lo[0], 255);
  EXPECT_EQ(range.hi[0], 255);
  WandRange untouched;
  untouched.lo[0] = 7;
  // A mask weight of 127 is too low for a pixel to count as a sample. With no samples the call
  // fails and leaves the range as it was, just as it does for a rect that starts below the last
  // row.
  std::vector<std::uint8_t> faint(100, 127);
  EXPECT_FALSE(wand_range(grey(plane), faint.data(), 10, {}, 0, untouched));
  EXPECT_FALSE(wand_range(grey(plane), nullptr, 0, {10, 0, 12, 5}, 0, untouched));
  EXPECT_EQ(untouched.lo[0], 7);
  // One step up to 128 makes pixel 55 the only sample, with an empty rect beside the mask.
  faint[55] = 128;
  ASSERT_TRUE(wand_range(grey(plane), faint.data(), 10, {}, 0, untouched));
  EXPECT_EQ(untouched.lo[0], 55);
}

TEST(WandSelect, contiguous_fill_stays_four_connected_and_keeps_its_seeds) {
  // Two blocks of 50 meeting only at a corner, on 200.
  Plane8T plane(6, 6, 200);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) plane.at(y, x) = plane.at(y + 3, x + 3) = 50;
  WandRange range;
  ASSERT_TRUE(wand_range(grey(plane), nullptr, 0, {0, 0, 1, 1}, 0, range));
  Plane8 mask;
  IRect bounds;
  ASSERT_TRUE(wand_select(grey(plane), range, {0, false, true}, nullptr, 0, {0, 0, 1, 1}, mask, bounds, nullptr));
  EXPECT_EQ(bounds, (IRect{0, 0, 3, 3}));
  EXPECT_EQ(mask.row(3)[3], 0);
  // With anti-aliasing the diagonal neighbour is a full match next to the selection.
  ASSERT_TRUE(wand_select(grey(plane), range, {0, true, true}, nullptr, 0, {0, 0, 1, 1}, mask, bounds, nullptr));
  // Pixel (3, 3) touches the selected (2, 2) only diagonally, which is enough for an edge weight.
  // That weight does not spread further, so (4, 4) stays 0 although it matches as well.
  EXPECT_EQ(mask.row(3)[3], 255);
  EXPECT_EQ(mask.row(4)[4], 0);
  EXPECT_EQ(bounds, (IRect{0, 0, 4, 4}));
  // A seed outside the range joins anyway (Grow's trimmed range).
  std::vector<std::uint8_t> seeds(36, 0);
  // The second seed sits on 200 while the range is just 50. It is kept, but its neighbour at 200
  // is not taken in, and the bounds stretch to column 6 to include it.
  seeds[0] = seeds[5] = 255;
  ASSERT_TRUE(wand_select(grey(plane), range, {0, false, true}, seeds.data(), 6, {}, mask, bounds, nullptr));
  EXPECT_EQ(mask.row(0)[5], 255);
  EXPECT_EQ(mask.row(0)[4], 0);
  EXPECT_EQ(bounds, (IRect{0, 0, 3, 6}));
}

TEST(WandSelect, global_selection_takes_every_match_even_without_seeds) {
  Plane8T plane(6, 6, 200);
  plane.at(0, 0) = plane.at(5, 5) = plane.at(2, 4) = 50;
  WandRange range;
  range.lo[0] = range.hi[0] = 50;
  Plane8 mask;
  IRect bounds;
  ASSERT_TRUE(wand_select(grey(plane), range, {0, false, true}, nullptr, 0, {}, mask, bounds, nullptr));
  EXPECT_EQ(bounds, (IRect{0, 0, 0, 0})) << "no seeds, nothing connected";
  ASSERT_TRUE(wand_select(grey(plane), range, {0, false, false}, nullptr, 0, {}, mask, bounds, nullptr));
  EXPECT_EQ(bounds, (IRect{0, 0, 6, 6}));
  // The bounds already span the whole plane with just the two corner pixels, so the count is
  // needed to show that the third match was taken and nothing else.
  int selected = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) selected += mask.row(y)[x] == 255;
  EXPECT_EQ(selected, 3);
}

// Bands rewrite the weights in place while reading their neighbours' rows.
TEST(WandSelect, banded_anti_aliased_output_equals_one_band) {
  // The seed pixel (600, 200) falls in a cell of base value 60 plus at most 8, inside 60..100, so
  // the contiguous pass has something to grow from.
  Plane8T plane(1200, 400);
  plane.fill([](int y, int x) { return static_cast<std::uint8_t>(((y / 3 + x / 5) % 7) * 30 + testing::busy_sample(y, x) % 9); });
  WandRange range;
  range.lo[0] = 60;
  range.hi[0] = 100;
  for (bool contiguous : {true, false}) {
    Plane8 banded, single;
    IRect banded_bounds, single_bounds;
    ASSERT_TRUE(wand_select(grey(plane), range, {20, true, contiguous}, nullptr, 0, {600, 200, 601, 201}, banded,
                            banded_bounds, nullptr));
    set_worker_count(1);
    ASSERT_TRUE(wand_select(grey(plane), range, {20, true, contiguous}, nullptr, 0, {600, 200, 601, 201}, single,
                            single_bounds, nullptr));
    set_worker_count(0);
    // The worker count stays in force between calls, so it is put back to 0 before the split is
    // queried. Without more than one band, the comparison below would prove nothing.
    ASSERT_GT(split_bands({0, 0, 1200, 400}, 0).size(), 1u);
    EXPECT_EQ(banded_bounds, single_bounds);
    for (int y = 0; y < 1200; ++y) ASSERT_TRUE(std::equal(banded.row(y), banded.row(y) + 400, single.row(y))) << y;
  }
}

TEST(WandSelect, refuses_malformed_sources) {
  Plane8T r(4, 4), g(4, 4), b(4, 4);
  WandSource source = rgb(r, g, b);
  source.count = 2;
  Plane8 mask;
  // Non-zero bounds go in so that the reset to an empty rect on failure can be seen.
  IRect bounds{1, 1, 2, 2};
  std::string error;
  EXPECT_FALSE(wand_select(source, WandRange{}, {}, nullptr, 0, {0, 0, 1, 1}, mask, bounds, &error));
  EXPECT_EQ(error, "magic wand: malformed source planes");
  EXPECT_EQ(bounds, (IRect{0, 0, 0, 0}));
  source.count = 3;
  // A stride of 3 is shorter than the row width of 4, so rows would overlap. Both entry points
  // must refuse it.
  source.strides[1] = 3;
  EXPECT_FALSE(wand_select(source, WandRange{}, {}, nullptr, 0, {0, 0, 1, 1}, mask, bounds, &error));
  WandRange range;
  EXPECT_FALSE(wand_range(source, nullptr, 0, {0, 0, 1, 1}, 0, range));
}

}  // namespace
}  // namespace photodoc::fast
