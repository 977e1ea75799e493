// The Histogram dialog's numbers: statistics of empty, single and spread
// histograms (the deviation is the sample one), fixed-point texts, bar
// heights and the level under a position.
#include "Brenlow/models/adjustments/histogram_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brenlow {
namespace {

// Lists the filled levels only; the other bins stay 0, which keeps the expected figures easy to
// work out by hand.
std::vector<std::uint32_t> bins(std::initializer_list<std::pair<int, std::uint32_t>> counts) {
  std::vector<std::uint32_t> h(256, 0);
  for (const auto& [level, count] : counts) h[static_cast<std::size_t>(level)] = count;
  return h;
}

TEST(HistogramStatistics, empty_single_and_spread_histograms) {
  // A level is asked for, so its count is a real 0, while the figures that would divide by the
  // number of pixels are absent rather than 0.
  const WexoHistogramStatistics empty = histogramStatistics(bins({}), 10);
  EXPECT_EQ(empty.total, 0u);
  EXPECT_FALSE(empty.mean);
  EXPECT_FALSE(empty.stdDev);
  EXPECT_FALSE(empty.median);
  EXPECT_FALSE(empty.percentile);
  EXPECT_EQ(empty.levelCount, 0u);

  const WexoHistogramStatistics one = histogramStatistics(bins({{77, 1}}), 77);
  EXPECT_EQ(one.total, 1u);
  // Mean, deviation and percentile are whole numbers in hundredths: 7700 means 77.00 and 10000
  // means 100.00 percent. The median is a plain level.
  EXPECT_EQ(one.mean, 7700);
  EXPECT_EQ(one.median, 77);
  EXPECT_FALSE(one.stdDev) << "one pixel has no sample deviation";
  EXPECT_EQ(one.levelCount, 1u);
  EXPECT_EQ(one.percentile, 10000);

  // Levels 0 and 10, two each: mean 5, sample deviation sqrt(100/3).
  const WexoHistogramStatistics spread = histogramStatistics(bins({{0, 2}, {10, 2}}), 5);
  EXPECT_EQ(spread.total, 4u);
  EXPECT_EQ(spread.mean, 500);
  // The root of 33.33 is 5.7735, which is 577 in hundredths.
  EXPECT_EQ(spread.stdDev, static_cast<std::int32_t>(std::lround(std::sqrt(100.0 / 3.0) * 100)));
  // Level 5 is itself empty, but two of the four pixels lie below it, so its percentile is 50.00.
  EXPECT_EQ(spread.levelCount, 0u);
  EXPECT_EQ(spread.percentile, 5000);

  // Without a level, its two figures are absent instead of 0.
  const WexoHistogramStatistics unasked = histogramStatistics(bins({{0, 2}}));
  EXPECT_FALSE(unasked.levelCount);
  EXPECT_FALSE(unasked.percentile);
  // Short and long lists are brought to 256 bins.
  EXPECT_EQ(histogramStatistics({0, 3}).mean, 100);
  // Bins past the 256th are dropped, so only 256 of these 300 pixels count.
  std::vector<std::uint32_t> longer(300, 1);
  EXPECT_EQ(histogramStatistics(longer).total, 256u);
}

TEST(HistogramStatistics, fixed_point_texts) {
  struct Case {
    std::optional<std::int32_t> value;
    int decimals;
    const char* text;
  };
  // A missing value gives empty text. For -5 the whole part is 0 and carries no sign, so the minus
  // has to be added separately; 7 and 1005 need zeros filled in after the point, and with no
  // decimals the point goes too.
  for (const Case& c : {Case{std::nullopt, 2, ""}, Case{12345, 2, "123.45"}, Case{-5, 2, "-0.05"}, Case{7, 2, "0.07"},
                        Case{-1234, 2, "-12.34"}, Case{0, 2, "0.00"}, Case{5, 0, "5"}, Case{1005, 3, "1.005"}})
    EXPECT_EQ(fixedPointText(c.value, c.decimals), c.text) << c.text;
}

TEST(HistogramStatistics, bar_heights) {
  // Two points of the height are kept free, so a height of 2 leaves no room for bars. The same
  // margin turns 100 into 98 below.
  EXPECT_EQ(histogramBarHeights(bins({{5, 9}}), 2), std::vector<std::int64_t>(256, 0));
  EXPECT_EQ(histogramBarHeights(bins({}), 100), std::vector<std::int64_t>(256, 0));
  std::vector<std::int64_t> single = histogramBarHeights(bins({{42, 12345}}), 100);
  EXPECT_EQ(single[42], 98);
  single[42] = 0;
  EXPECT_EQ(single, std::vector<std::int64_t>(256, 0));
  // Ten bins of 1 and one of 1000: cap 4 x 1010 / 11 = 367, the big bin full.
  std::vector<std::uint32_t> h = bins({{200, 1000}});
  // At a scale of 367 and 146 usable points, a bin of 1 comes to about 0.4 and would vanish, so
  // filled bins are raised to 1.
  for (int i = 0; i < 10; ++i) h[static_cast<std::size_t>(i)] = 1;
  const std::vector<std::int64_t> heights = histogramBarHeights(h, 148);
  EXPECT_EQ(heights[200], 146);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(heights[static_cast<std::size_t>(i)], 1) << "at least one point";
  // Within the scale bars are proportional, rounded half away from zero.
  const std::vector<std::int64_t> even = histogramBarHeights(bins({{0, 1}, {1, 2}, {2, 3}, {3, 4}}), 12);
  // The usable height is 10 and the largest bin 4, giving 2.5, 5, 7.5 and 10 before rounding.
  EXPECT_EQ((std::vector<std::int64_t>{even[0], even[1], even[2], even[3]}), (std::vector<std::int64_t>{3, 5, 8, 10}));
}

TEST(HistogramStatistics, level_under_a_position) {
  struct Case {
    double x, width;
    std::optional<std::int64_t> level;
  };
  // The left edge belongs to level 0, but the right edge is already outside. 355.9 x 256 / 356 is
  // 255.9, cut to 255, and the middle, 178, is level 128. A width of 0 gives no level, as there is
  // nothing to divide by.
  for (const Case& c : {Case{0, 356, 0}, Case{356, 356, std::nullopt}, Case{355.9, 356, 255}, Case{-0.1, 356, std::nullopt},
                        Case{178, 356, 128}, Case{10, 0, std::nullopt}})
    EXPECT_EQ(histogramLevel(c.x, c.width), c.level) << c.x << " of " << c.width;
}

}  // namespace
}  // namespace brenlow
