/*
 * Checks the rank filter and the Dust & Scratches kernels against answers worked out
 * independently. plain_rank lists and sorts the samples of each window, the rank overloads pick
 * the 8-bit or 16-bit kernel by plane type, and busy8 and busy16 supply pictures. Results land at
 * the destination's origin, so destination pixel (y, x) belongs to source pixel (rect.top + y,
 * rect.left + x). Where the sorted windows are not used, the answer is a known number or a second
 * run of the kernel. The threshold test takes its medians from rank, so it relies on the rank
 * tests holding.
 */
#include "raster-engine/kernels/rank_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;
using testing::TestPlane;

// The statistic of every window by listing its samples: the window clipped
// to the plane, the round shape's rows floor(sqrt(r² - dy²)) wide.
template <typename Sample>
std::vector<Sample> plain_rank(const TestPlane<Sample>& src, const IRect& rect, int r, RankShape shape, RankStat stat) {
  const std::int64_t full = sizeof(Sample) == 1 ? 255 : 65535;
  std::vector<Sample> out;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      std::vector<std::int64_t> v;
      for (int dy = -r; dy <= r; ++dy) {
        // Half the row's width, so the row holds 2 * hw + 1 samples. For r = 2 the rows dy = -2 …
        // 2 give hw 0, 1, 2, 1, 0, because sqrt(3) floors to 1; that makes 1 + 3 + 5 + 3 + 1 = 13
        // samples.
        const int hw = shape == RankShape::round
                           ? static_cast<int>(std::floor(std::sqrt(std::max(0.0, r * r - dy * dy * 1.0))))
                           : r;
        for (int dx = -hw; dx <= hw; ++dx)
          if (y + dy >= 0 && y + dy < src.rows && x + dx >= 0 && x + dx < src.cols) v.push_back(src.at(y + dy, x + dx));
      }
      // The rect must lie inside the plane: then the centre sample is always listed and v is never
      // empty, which front(), back() and the division by n depend on.
      std::sort(v.begin(), v.end());
      const std::size_t n = v.size();
      // Stays 0 for a statistic that none of the branches knows.
      std::int64_t s = 0;
      if (stat == RankStat::median) {
        // An even count has two middle samples and takes their mean with halves rounded up: 1 and
        // 2 give (1 + 2 + 1) >> 1 = 2. Clipping at the border makes such counts, since a whole
        // window is odd in size.
        s = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2] + 1) >> 1;
      } else if (stat == RankStat::minimum) {
        s = v.front();
      } else if (stat == RankStat::maximum) {
        s = v.back();
      } else if (stat == RankStat::std_dev) {
        double sum = 0, sq = 0;
        // Both sums are whole numbers far below 2^53 for the windows tested here, so the doubles
        // hold them exactly and order does not matter.
        for (std::int64_t e : v) sum += static_cast<double>(e), sq += static_cast<double>(e) * static_cast<double>(e);
        const double m = sum / static_cast<double>(n);
        // On a flat window the subtraction can come out a hair below zero, and the square root
        // would then be NaN, hence the floor at 0. llround takes halves away from zero, so 127.5
        // becomes 128.
        s = std::min<std::int64_t>(std::llround(std::sqrt(std::max(sq / static_cast<double>(n) - m * m, 0.0))), full);
      }
      out.push_back(static_cast<Sample>(s));
    }
  return out;
}

// Overloading on the plane type lets the tests spell 8-bit and 16-bit calls alike. The error text
// is optional; tests that expect success leave it null.
bool rank(Plane8T& s, Plane8T& d, const IRect& rect, int r, RankShape shape, RankStat stat, std::string* e = nullptr) {
  return rank_filter_u8(s.view(), d.view(), rect, r, shape, stat, e);
}
bool rank(Plane16T& s, Plane16T& d, const IRect& rect, int r, RankShape shape, RankStat stat,
          std::string* e = nullptr) {
  return rank_filter_u16(s.view(), d.view(), rect, r, shape, stat, e);
}

// A busy 8-bit picture with flat patches; the 16-bit one adds low bytes of
// its own so that it is not the 8-bit one scaled.
Plane8T busy8(int rows, int cols) {
  Plane8T p(rows, cols);
  // The flat patch fills columns 0 … 5 from row 13 down, so only planes taller than 13 rows have
  // it. Windows inside it are all ties with a spread of 0.
  p.fill([](int y, int x) { return y > 12 && x < 6 ? std::uint8_t{40} : testing::busy_sample(y, x, 5); });
  return p;
}
Plane16T busy16(int rows, int cols) {
  Plane16T p(rows, cols);
  const Plane8T high = busy8(rows, cols);
  // The low part swaps x and y and uses another seed, so it does not follow the high byte. The
  // patch that is flat at 40 in 8 bits becomes 40 * 256 = 10240 plus a varying low part.
  p.fill([&](int y, int x) { return static_cast<std::uint16_t>(high.at(y, x) * 256 + testing::busy_sample(x, y, 9)); });
  return p;
}

TEST(RankFilter, every_statistic_equals_the_sorted_window_at_both_depths_and_shapes) {
  const RankStat stats[] = {RankStat::median, RankStat::minimum, RankStat::maximum, RankStat::std_dev};
  // Rects are top, left, bottom, right. The second one is 11 by 11 in the interior, where radius 6
  // windows still run over the plane's border while radius 1 windows do not.
  const IRect rects[] = {{0, 0, 21, 27}, {4, 9, 15, 20}};
  Plane8T s8 = busy8(21, 27), d8(21, 27);
  Plane16T s16 = busy16(21, 27), d16(21, 27);
  for (RankShape shape : {RankShape::square, RankShape::round})
    for (RankStat stat : stats)
      for (int r : {1, 2, 3, 6})
        for (const IRect& rect : rects) {
          SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(shape) << " stat " << static_cast<int>(stat)
                                            << " radius " << r << " rect left " << rect.left);
          ASSERT_TRUE(rank(s8, d8, rect, r, shape, stat));
          // d8 is as large as the whole plane and is reused between rounds, so the smaller rect
          // compares only its own height and width and ignores what earlier rounds left outside
          // it.
          EXPECT_EQ(d8.pixels(rect.height(), rect.width()), plain_rank(s8, rect, r, shape, stat));
          ASSERT_TRUE(rank(s16, d16, rect, r, shape, stat));
          EXPECT_EQ(d16.pixels(rect.height(), rect.width()), plain_rank(s16, rect, r, shape, stat));
        }
}

// 8-bit square windows go tile by tile of columns: windows that reach over
// a tile's edge, and rects that start inside a tile, still hold every
// sample of the window.
TEST(RankFilter, square_windows_across_column_tiles_equal_the_sorted_window) {
  const std::int32_t rows = 40, cols = 1100;
  Plane8T src = busy8(rows, cols), dst(rows, cols);
  // The last rect is only 6 columns wide, yet at radius 9 its windows read columns 500 … 523, far
  // more than it writes. The middle one starts and ends away from the plane's borders on all four
  // sides.
  for (const IRect& rect : {IRect{0, 0, rows, cols}, IRect{3, 300, 37, 1090}, IRect{10, 509, 20, 515}})
    for (RankStat stat : {RankStat::median, RankStat::std_dev})
      for (int r : {1, 3, 9}) {
        SCOPED_TRACE(::testing::Message() << "stat " << static_cast<int>(stat) << " radius " << r << " rect left "
                                          << rect.left);
        ASSERT_TRUE(rank(src, dst, rect, r, RankShape::square, stat));
        EXPECT_EQ(dst.pixels(rect.height(), rect.width()), plain_rank(src, rect, r, RankShape::square, stat));
      }
}

TEST(RankFilter, small_windows_follow_the_counting_rules) {
  struct Case {
    const char* what;
    int rows, cols;
    std::vector<std::uint8_t> samples;
    RankShape shape;
    RankStat stat;
    IRect rect;
    std::uint8_t expected;
  };
  constexpr auto square = RankShape::square, round = RankShape::round;
  // The 200s sit only in the four corners and the plus between them is 0, so the maximum of the
  // centre window tells the two shapes apart.
  const std::vector<std::uint8_t> flat(9, 77), corners{200, 0, 200, 0, 0, 0, 200, 0, 200};
  const Case cases[] = {
      {"corner of four: (20 + 30 + 1) / 2", 2, 2, {10, 20, 30, 40}, square, RankStat::median, {0, 0, 1, 1}, 25},
      {"even pair rounds up", 1, 2, {1, 2}, square, RankStat::median, {0, 0, 1, 1}, 2},
      {"0 and 255 spread 127.5, rounded up", 1, 2, {0, 255}, square, RankStat::std_dev, {0, 0, 1, 1}, 128},
      {"flat plane has no spread", 3, 3, flat, square, RankStat::std_dev, {1, 1, 2, 2}, 0},
      {"flat plane minimum", 3, 3, flat, round, RankStat::minimum, {1, 1, 2, 2}, 77},
      {"unknown statistic writes 0", 3, 3, flat, square, static_cast<RankStat>(7), {1, 1, 2, 2}, 0},
      // The round radius 1 window is the plus: corners of 200 stay out.
      {"round radius 1 is a plus", 3, 3, corners, round, RankStat::maximum, {1, 1, 2, 2}, 0},
      {"square radius 1 holds the corners", 3, 3, corners, square, RankStat::maximum, {1, 1, 2, 2}, 200},
  };
  for (const Case& c : cases) {
    // The destination starts at 99, a value no case expects, so a call that returns true without
    // writing fails. That matters most for the unknown statistic, which has to write its 0.
    Plane8T src(c.rows, c.cols), dst(1, 1, 99);
    src.fill([&](int y, int x) { return c.samples[static_cast<std::size_t>(y * c.cols + x)]; });
    ASSERT_TRUE(rank(src, dst, c.rect, 1, c.shape, c.stat)) << c.what;
    EXPECT_EQ(dst.at(0, 0), c.expected) << c.what;
  }
  // Round radius 2 covers 13 samples (rows 1, 3, 5, 3, 1 wide): with 13
  // distinct values in the window the median is the 7th.
  Plane8T five(5, 5, 255), out(1, 1);
  std::uint8_t next = 1;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      if ((y - 2) * (y - 2) + (x - 2) * (x - 2) <= 4) five.at(y, x) = next++;
  ASSERT_TRUE(rank(five, out, {2, 2, 3, 3}, 2, RankShape::round, RankStat::maximum));
  EXPECT_EQ(out.at(0, 0), 13);
  ASSERT_TRUE(rank(five, out, {2, 2, 3, 3}, 2, RankShape::round, RankStat::median));
  EXPECT_EQ(out.at(0, 0), 7);
}

TEST(RankFilter, radius_zero_copies_and_radii_outside_0_to_500_are_refused) {
  Plane8T src = busy8(9, 11), dst(9, 11, 3);
  Plane16T src16 = busy16(9, 11), dst16(9, 11, 3);
  // A window of one sample has no spread, yet std_dev at radius 0 must still return the source
  // sample and not 0: the copy comes before the choice of statistic.
  for (RankStat stat : {RankStat::median, RankStat::std_dev}) {
    ASSERT_TRUE(rank(src, dst, {2, 3, 7, 9}, 0, RankShape::round, stat));
    ASSERT_TRUE(rank(src16, dst16, {2, 3, 7, 9}, 0, RankShape::round, stat));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(dst.at(y, x), src.at(y + 2, x + 3));
        EXPECT_EQ(dst16.at(y, x), src16.at(y + 2, x + 3));
      }
  }
  Plane8T untouched(9, 11, 3);
  // 501 and -1 are the first values past either limit. Doubling 1 << 30 already overflows a 32-bit
  // int, so the radius has to be refused before a window size is computed from it.
  for (int radius : {501, -1, 1 << 30}) {
    std::string error;
    EXPECT_FALSE(rank(src, untouched, {0, 0, 9, 11}, radius, RankShape::square, RankStat::median, &error)) << radius;
    EXPECT_EQ(error, "the rank filter radius must be 0…500");
    // Without this the text left by the 8-bit call would satisfy the 16-bit check.
    error.clear();
    EXPECT_FALSE(rank(src16, dst16, {0, 0, 9, 11}, radius, RankShape::round, RankStat::median, &error)) << radius;
    EXPECT_EQ(error, "the rank filter radius must be 0…500");
  }
  // A refused call must leave the destination as it was: all 9 * 11 = 99 samples still hold the 3
  // they started with.
  EXPECT_EQ(untouched.pixels(), std::vector<std::uint8_t>(99, 3));
  std::string error;
  // Bottom 10 is one row past the 9-row plane; the radius is valid here, so the rect is what gets
  // refused.
  EXPECT_FALSE(rank(src, untouched, {0, 0, 10, 11}, 1, RankShape::square, RankStat::median, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
  // Radius 500: every window is the whole plane.
  for (RankShape shape : {RankShape::square, RankShape::round}) {
    // The round window also covers the plane: 8 rows from its centre it still reaches
    // floor(sqrt(250000 - 64)) = 499 columns either way, and the plane has 11.
    ASSERT_TRUE(rank(src, dst, {0, 0, 9, 11}, 500, shape, RankStat::maximum));
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(99, *std::max_element(src.samples.begin(), src.samples.end())));
  }
}

// Windows of more than 65535 samples need wide counters: two flat halves
// give the median (10 + 200 + 1) / 2 everywhere once every window holds the
// whole plane.
TEST(RankFilter, windows_beyond_65535_samples_count_exactly) {
  // 260 * 260 = 67600 samples; a 16-bit count of them would wrap to 2064. Each half holds 33800,
  // so the two middle samples are one from each half.
  Plane8T src(260, 260), dst(260, 260);
  src.fill([](int y, int) { return std::uint8_t(y < 130 ? 10 : 200); });
  Plane16T src16(260, 260), dst16(260, 260);
  src16.fill([](int y, int) { return std::uint16_t(y < 130 ? 2570 : 51400); });
  for (RankShape shape : {RankShape::square, RankShape::round}) {
    // Radius 400 is enough for the round shape too: opposite corners are 259 * sqrt(2), about 366,
    // apart.
    ASSERT_TRUE(rank(src, dst, {0, 0, 260, 260}, 400, shape, RankStat::median));
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(260 * 260, 105)) << static_cast<int>(shape);
  }
  ASSERT_TRUE(rank(src16, dst16, {0, 0, 260, 260}, 500, RankShape::square, RankStat::median));
  // The 16-bit levels are the 8-bit ones times 257, and (2570 + 51400 + 1) / 2 rounds down to
  // 26985.
  EXPECT_EQ(dst16.pixels(), std::vector<std::uint16_t>(260 * 260, 26985));
}

TEST(RankFilter, the_right_half_as_its_own_rect_equals_filtering_the_whole_plane) {
  Plane8T src = busy8(30, 40), whole(30, 40), half(30, 20);
  Plane16T src16 = busy16(30, 40), whole16(30, 40), half16(30, 20);
  for (RankShape shape : {RankShape::square, RankShape::round}) {
    ASSERT_TRUE(rank(src, whole, {0, 0, 30, 40}, 5, shape, RankStat::median));
    // Windows at the half's left edge must read source columns 15 … 19, outside the rect. Clipping
    // them to the rect instead of the plane would change its first five columns.
    ASSERT_TRUE(rank(src, half, {0, 20, 30, 40}, 5, shape, RankStat::median));
    ASSERT_TRUE(rank(src16, whole16, {0, 0, 30, 40}, 5, shape, RankStat::median));
    ASSERT_TRUE(rank(src16, half16, {0, 20, 30, 40}, 5, shape, RankStat::median));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 20; ++x) {
        ASSERT_EQ(half.at(y, x), whole.at(y, x + 20));
        ASSERT_EQ(half16.at(y, x), whole16.at(y, x + 20));
      }
  }
}

TEST(RankFilter, one_and_sixteen_workers_give_the_same_bytes) {
  Plane8T src(700, 800);
  src.fill(
      [](int y, int x) { return static_cast<std::uint8_t>((x * 7 + y * 3) / 5 + testing::busy_sample(y, x) / 16); });
  Plane16T src16(700, 800);
  src16.fill([&](int y, int x) { return static_cast<std::uint16_t>(src.at(y, x) * 257 + x % 7); });
  for (RankShape shape : {RankShape::square, RankShape::round}) {
    std::vector<std::vector<std::uint8_t>> out8;
    std::vector<std::vector<std::uint16_t>> out16;
    for (int workers : {1, 16}) {
      platform::set_band_budget(workers);
      Plane8T d(700, 800);
      Plane16T d16(700, 800);
      ASSERT_TRUE(rank(src, d, {0, 0, 700, 800}, 3, shape, RankStat::median));
      ASSERT_TRUE(rank(src16, d16, {0, 0, 700, 800}, 3, shape, RankStat::median));
      out8.push_back(d.pixels());
      out16.push_back(d16.pixels());
    }
    // The budget set in the loop would otherwise stay at 16 after the test has ended.
    platform::set_band_budget(0);
    EXPECT_EQ(out8[0], out8[1]);
    EXPECT_EQ(out16[0], out16[1]);
  }
}

TEST(DustAndScratches, radius_and_threshold_are_checked_before_the_views) {
  // Empty views are invalid in each case, so seeing a radius or threshold message proves that
  // check ran first. The last two cases use the largest legal threshold of each depth and so get
  // through to the view check.
  const View8 none{};
  const View16 none16{};
  struct Case {
    int radius, threshold;
    bool sixteen;
    const char* message;
  } cases[] = {
      {0, 10, false, "the Dust & Scratches radius must be 1…16"},
      {17, 10, true, "the Dust & Scratches radius must be 1…16"},
      {3, 256, false, "the Dust & Scratches threshold must be 0…255"},
      {3, -1, false, "the Dust & Scratches threshold must be 0…255"},
      {3, 65536, true, "the Dust & Scratches threshold must be 0…65535"},
      {3, 255, false, "invalid plane view"},
      {3, 65535, true, "invalid plane view"},
  };
  for (const auto& c : cases) {
    std::string error;
    const bool ok =
        c.sixteen
            ? dust_and_scratches_u16(none16, none16, {0, 0, 1, 1}, c.radius, c.threshold, RankShape::square, &error)
            : dust_and_scratches_u8(none, none, {0, 0, 1, 1}, c.radius, c.threshold, RankShape::square, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, c.message);
  }
}

TEST(DustAndScratches, the_median_replaces_only_samples_further_than_the_threshold) {
  // A speck of 255 on 0: its difference from the median (0) is 255.
  Plane8T speck(7, 7, 0), out(7, 7);
  speck.at(3, 3) = 255;
  // The limit itself still keeps the sample: a difference of 255 exceeds 254 and is replaced, but
  // does not exceed 255. The zeros around the speck have a median of 0 and stay put either way.
  ASSERT_TRUE(dust_and_scratches_u8(speck.view(), out.view(), {0, 0, 7, 7}, 1, 254, RankShape::square, nullptr));
  EXPECT_EQ(out.at(3, 3), 0);
  ASSERT_TRUE(dust_and_scratches_u8(speck.view(), out.view(), {0, 0, 7, 7}, 1, 255, RankShape::square, nullptr));
  EXPECT_EQ(out.pixels(), speck.pixels());

  Plane8T src = busy8(19, 23), d(19, 23), median(19, 23);
  Plane16T src16 = busy16(19, 23), d16(19, 23), median16(19, 23);
  // Threshold 0 replaces each sample that differs from its median, so the output is then the plain
  // median. The 16-bit call scales by 257, which takes 90 to 23130.
  for (int threshold : {0, 30, 90}) {
    ASSERT_TRUE(dust_and_scratches_u8(src.view(), d.view(), {2, 3, 17, 20}, 2, threshold, RankShape::round, nullptr));
    ASSERT_TRUE(rank(src, median, {2, 3, 17, 20}, 2, RankShape::round, RankStat::median));
    ASSERT_TRUE(dust_and_scratches_u16(src16.view(), d16.view(), {0, 0, 19, 23}, 3, threshold * 257, RankShape::square,
                                       nullptr));
    ASSERT_TRUE(rank(src16, median16, {0, 0, 19, 23}, 3, RankShape::square, RankStat::median));
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 17; ++x) {
        // Held as int so that m - s can go negative before std::abs.
        const int s = src.at(y + 2, x + 3), m = median.at(y, x);
        ASSERT_EQ(d.at(y, x), std::abs(m - s) <= threshold ? s : m) << threshold;
      }
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 23; ++x) {
        const int s = src16.at(y, x), m = median16.at(y, x);
        ASSERT_EQ(d16.at(y, x), std::abs(m - s) <= threshold * 257 ? s : m) << threshold;
      }
  }
}

}  // namespace
}  // namespace photodoc::fast
