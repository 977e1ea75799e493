// Levels bands: gamma and gray point both ways, identities and the
// automatic input range of a histogram.
#include "Brenlow/models/adjustments/levels_arithmetic.h"

#include <gtest/gtest.h>

#include <vector>

namespace brenlow {
namespace {

// Builds values for a single band without touching bands, so the conversions below work from these
// five numbers. The output range is the full one unless given.
WexoLevelsValues single(std::int64_t low, std::int64_t high, double gamma, std::int64_t outLow = 0,
                        std::int64_t outHigh = 255) {
  WexoLevelsValues v;
  v.inputLow = low;
  v.inputHigh = high;
  v.gamma = gamma;
  v.outputLow = outLow;
  v.outputHigh = outHigh;
  return v;
}

// Gamma is kept in hundredths and gray is the level that maps to the middle: ln(64/255) / ln(0.5)
// is 1.994, hence 199. Both 127 and 128 count as neutral, since the true middle is 127.5. An empty
// range gives 100, which avoids a division by zero.
TEST(LevelsArithmetic, gray_points_and_gammas_agree_both_ways) {
  struct Case {
    int black, gray, white, gamma;
  };
  for (const Case& c : {Case{0, 127, 255, 100}, {0, 128, 255, 100}, {0, 64, 255, 199}, {0, 191, 255, 42},
                        {0, 1, 255, 799}, {10, 10, 20, 100}, {20, 10, 10, 100}}) {
    EXPECT_EQ(levelsGammaFromGray(c.black, c.gray, c.white), c.gamma) << c.black << " " << c.gray << " " << c.white;
  }
  EXPECT_EQ(single(0, 255, 1.0).bandValue(), WexoAdjLevelsBandValue{});
  EXPECT_EQ(single(0, 255, 2.0).bandValue().grayLevel, 64);
  EXPECT_EQ(single(0, 255, 0.5).bandValue().grayLevel, 180);
  // White is kept at least two levels above black, so 250 and 240 become 250 and 252. Only 251
  // fits between them, whatever the gamma.
  for (double gamma : {0.1, 1.0, 9.0}) {
    const WexoAdjLevelsBandValue b = single(250, 240, gamma).bandValue();
    EXPECT_EQ(b.blackLevel, 250);
    EXPECT_EQ(b.whiteLevel, 252);
    EXPECT_EQ(b.grayLevel, 251) << gamma;
  }
  EXPECT_EQ(single(0, 255, 0.05).bandValue().gamma, 10);
  // The low output is cut to 255 first, and the high output of 20 is then raised to meet it.
  const WexoAdjLevelsBandValue out = single(0, 255, 1.0, 300, 20).bandValue();
  EXPECT_EQ(out.lowLevel, 255);
  EXPECT_EQ(out.highLevel, 255);
}

TEST(LevelsArithmetic, identities) {
  EXPECT_TRUE(single(0, 255, 1.0).isIdentity());
  EXPECT_FALSE(single(1, 255, 1.0).isIdentity());
  // The input low of 1 alone would not be an identity, but it is ignored once bands are present.
  WexoLevelsValues banded = single(1, 255, 1.0);
  banded.bands = {WexoAdjLevelsBandValue{}, WexoAdjLevelsBandValue{}};
  EXPECT_TRUE(banded.isIdentity()) << "bands, when given, are what counts";
  EXPECT_TRUE(isIdentityLevelsBands({}));
  EXPECT_FALSE(isIdentityLevelsBands({WexoAdjLevelsBandValue{}, {0, 128, 255, 0, 254, 100}}));
}

// The shares are in tenths of a percent, so 10 means 1 %. Counting from the top, levels 249 and
// 248 hold 8 pixels and 247 passes 10, which mirrors the lower end.
TEST(LevelsArithmetic, auto_range_clips_the_asked_share_at_each_end) {
  std::vector<std::uint32_t> h(256, 0);
  EXPECT_FALSE(levelsAutoRange(h, 0, 0));
  h[100] = 50;
  EXPECT_FALSE(levelsAutoRange(h, 0, 0)) << "one level is no range";
  h.assign(256, 0);
  h[10] = 5;
  h[200] = 5;
  EXPECT_EQ(levelsAutoRange(h, 0, 0), (std::pair<std::int32_t, std::int32_t>{10, 200}));
  h.assign(256, 0);
  for (int v = 0; v < 250; ++v) h[v] = 4;
  // 1 % of 1,000 pixels is 10: levels 0 and 1 hold 8, level 2 passes.
  const auto range = levelsAutoRange(h, 10, 10);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first, 2);
  EXPECT_EQ(range->second, 247);
}

}  // namespace
}  // namespace brenlow
