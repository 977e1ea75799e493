// The tone computations the adjustment dialogs ask of the raster facade.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"

namespace skiabridge {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The identity table: entry 200 holds 200. The counter is an int because a uint8_t would wrap at
// 255 and never end the loop.
Bytes ramp() {
  Bytes t(256);
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return t;
}

TEST(DivuzModelTone, grey_and_levels_tables) {
  EXPECT_EQ(WexoDivuzModel::toneGrayRed(255, 255, 255), 255);
  // Pure red weighs about 30 percent; a plain average of the channels would give 85.
  EXPECT_EQ(WexoDivuzModel::toneGrayRed(255, 0, 0), 77);

  EXPECT_EQ(WexoDivuzModel::toneLevelsBandTable({0, 128, 255, 0, 255, 100}), ramp());
  // The first and third numbers are input black and white, the fourth and fifth the output range,
  // so 10 to 250 is stretched over 0 to 255.
  const Bytes t = WexoDivuzModel::toneLevelsBandTable({10, 128, 250, 0, 255, 100});
  ASSERT_EQ(t.size(), 256u);
  EXPECT_EQ(t[10], 0);
  EXPECT_EQ(t[250], 255);
  EXPECT_TRUE(WexoDivuzModel::toneLevelsBandTable({100, 100, 101, 0, 255, 100}).empty()) << "white = black + 1";
  EXPECT_TRUE(WexoDivuzModel::toneLevelsBandTable({0, 128, 255}).empty());

  // The first six numbers are an identity band. The next six act on red, whose output range is 255
  // to 255. Bands left out, here green and blue, count as identity.
  const Bytes rgb = WexoDivuzModel::toneLevelsRGBTables({0, 128, 255, 0, 255, 100, 0, 128, 255, 255, 255, 100});
  ASSERT_EQ(rgb.size(), 768u);
  EXPECT_EQ(rgb[0], 255) << "the red band maps everything to 255";
  EXPECT_EQ(rgb[256 + 9], 9) << "green stays the identity";
  EXPECT_EQ(rgb[512 + 200], 200);
  EXPECT_TRUE(WexoDivuzModel::toneLevelsRGBTables({0, 128, 255, 0}).empty());
}

TEST(DivuzModelTone, smoothing_and_curves) {
  EXPECT_EQ(WexoDivuzModel::toneSmoothedTable(ramp(), 4, 2, false), ramp());
  // Wrapping makes 0 and 255 neighbours, so smoothing pulls the two ends towards each other.
  // Without it a straight ramp stays as it was.
  const Bytes wrapped = WexoDivuzModel::toneSmoothedTable(ramp(), 4, 2, true);
  EXPECT_GT(wrapped[0], 0);
  EXPECT_LT(wrapped[255], 255);
  const Bytes odd = {1, 2, 3};
  // A table that does not have 256 entries comes back unchanged.
  EXPECT_EQ(WexoDivuzModel::toneSmoothedTable(odd, 4, 2, true), odd);
  EXPECT_EQ(WexoDivuzModel::toneSmoothedTable(wrapped, 3, std::int64_t{1} << 40, true).size(), 256u)
      << "an absurd pass count ends";

  // The numbers are x, y pairs and the odd 7 at the end is ignored. A straight line from (0, 0) to
  // (128, 200) would give 100 at 64, so 109 shows the bend.
  const Bytes curve = WexoDivuzModel::toneCurveTable({0, 0, 128, 200, 255, 255, 7});
  EXPECT_EQ(curve[64], 109);
  EXPECT_EQ(WexoDivuzModel::toneCurveTable({}), ramp());
}

TEST(DivuzModelTone, arbitrary_map_files) {
  EXPECT_TRUE(WexoDivuzModel::toneArbitraryMapsFromFileData(Bytes(512, 3), true).empty());
  Bytes inverted(256);
  for (int i = 0; i < 256; ++i) inverted[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  // A single table fills the first of four maps and the others become the identity.
  const Bytes maps = WexoDivuzModel::toneArbitraryMapsFromFileData(inverted, false);
  ASSERT_EQ(maps.size(), 1024u);
  EXPECT_EQ(Bytes(maps.begin(), maps.begin() + 256), inverted);
  EXPECT_EQ(Bytes(maps.begin() + 256, maps.begin() + 512), ramp());

  Bytes blue_only(1024);
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 256; ++i) blue_only[static_cast<std::size_t>(t * 256 + i)] = static_cast<std::uint8_t>(i);
  // Only the fourth map, blue, departs from the identity. With the first map unchanged, three
  // tables of 256 are enough for the file.
  blue_only[768 + 5] = 0;
  EXPECT_EQ(WexoDivuzModel::toneFileDataFromArbitraryMaps(blue_only).size(), 768u);
  EXPECT_EQ(WexoDivuzModel::toneFileDataFromArbitraryMaps(Bytes(7)), ramp()) << "not four maps: the identity";
}

TEST(DivuzModelTone, histogram_statistics_hold_only_the_values_that_exist) {
  using Stats = std::map<std::string, std::uint64_t>;
  // Level 300 lies outside the table, so it gets no entry. Level 4 is valid and counts 0, but with
  // a total of 0 there is no percentile.
  EXPECT_EQ(WexoDivuzModel::toneHistogramStatistics({}, 300), (Stats{{"total", 0}}));
  EXPECT_EQ(WexoDivuzModel::toneHistogramStatistics({}, 4), (Stats{{"total", 0}, {"levelCount", 0}}));
  std::vector<std::uint64_t> one(201, 0);
  one[200] = 1;
  // Mean and deviation are given in hundredths. A single sample has no deviation, and level -1
  // asks for nothing.
  EXPECT_EQ(WexoDivuzModel::toneHistogramStatistics(one, -1), (Stats{{"total", 1}, {"mean", 20000}, {"median", 200}}));
  std::vector<std::uint64_t> counts = {1, 1, 0, 2};
  // The sum is 1 + 2 * 3 = 7, so the mean is 7 / 4 = 1.75. The squares add up to 19, and (19 - 49
  // / 4) / 3 = 2.25 gives a deviation of 1.5. Levels 0 and 1 hold 2 of the 4 samples, hence 5000.
  EXPECT_EQ(WexoDivuzModel::toneHistogramStatistics(counts, 1),
            (Stats{{"total", 4}, {"mean", 175}, {"median", 1}, {"stdDev", 150}, {"levelCount", 1}, {"percentile", 5000}}));
}

}  // namespace

}  // namespace skiabridge
