// Adjustment records: their checks with the sentences they show, the whole
// number parser, the normalisers and the per-mode Levels configurations.
#include "Brenlow/models/adjustments/adjustment_validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace brenlow {

namespace {

// These sentences are compared word for word, so a new wording in the checks has to be repeated
// here. One sentence serves every broken rule of a record's values; it does not tell which rule
// failed.
const std::string kLevels =
    "Input must satisfy Black 0-253, Gray between Black and White, White 2-255, Output 0-255, and Gamma 10-9999.";
const std::string kKnots = "A curve needs 2 to 16 points with distinct inputs.";
const std::string kBC = "Brightness and Contrast must be whole numbers from -100 to +100.";
const std::string kCB = "Color Balance levels must be whole numbers from -100 to +100.";
const std::string kHS =
    "Hue must be -180 to +180. Saturation must be -100 to +100 (0 to 100 in Colorize). Lightness must be -100 to +100.";

// The defaults are the full output range and gamma 100, so a case that names only the three inputs
// can fail on those alone.
WexoAdjLevelsBandValue band(int black, int gray, int white, int low = 0, int high = 255, int gamma = 100) {
  return {black, gray, white, low, high, gamma};
}

// Steps of 10 keep the inputs distinct and, up to the 17 used here, no higher than 160. Only the
// number of points can then decide the result.
std::vector<WexoCurvePoint> distinct_inputs(int n) {
  std::vector<WexoCurvePoint> knots;
  for (int i = 0; i < n; ++i) knots.push_back({i * 10, i * 10});
  return knots;
}

WexoHueSaturationConfiguration hs(std::int64_t hue, std::int64_t sat, std::int64_t light, bool colorize,
                                  std::int64_t range = 100) {
  WexoHueSaturationConfiguration c;
  c.hue = hue;
  c.saturation = sat;
  c.lightness = light;
  c.colorize = colorize;
  c.range = range;
  return c;
}

// Range bounds the two levels, so with range 50 a contrast of 51 fails although the sentence
// speaks of 100.
WexoBrightnessContrastConfiguration bc(std::int64_t mean, std::int64_t range, std::int64_t b = 0, std::int64_t c = 0) {
  WexoBrightnessContrastConfiguration config;
  config.mean = mean;
  config.range = range;
  config.brightnessLevel = b;
  config.contrastLevel = c;
  return config;
}

WexoColorBalanceConfiguration cb(std::vector<std::vector<std::int64_t>> levels, std::int64_t range = 100) {
  WexoColorBalanceConfiguration config;
  config.levels = std::move(levels);
  config.range = range;
  return config;
}

TEST(AdjustmentChecks, each_record_passes_or_fails_with_its_sentence) {
  struct Case {
    const char* what;
    // A std::function lets records of different types share one table, since each case only has to
    // take the error pointer and return a bool.
    std::function<bool(std::string*)> check;
    std::string sentence;  // empty: passes
  };
  // The inner lambda copies the bands, because it runs later, when the argument of this call is
  // gone.
  auto levels = [](std::vector<WexoAdjLevelsBandValue> bands) {
    return [bands](std::string* err) { return WexoLevelsValues{.bands = bands}.validate(err); };
  };
  auto curves = [](std::vector<std::vector<WexoCurvePoint>> bands) {
    return [bands](std::string* err) { return WexoCurvesValues{bands, 0}.validate(err); };
  };
  auto check = [](auto record) { return [record](std::string* err) { return record.validate(err); }; };
  // Many rows sit on either side of a limit. Gray must lie strictly between Black and White, so
  // White needs to be at least Black + 2: 0, 1, 2 passes and 10, 10, 11 has no room. The bad
  // second band shows that checking goes past the first. Points sharing input 0 count once, yet 0
  // and 255 still make two. Hue stays bound to 180 even with a range of 500, and a range of 0
  // fails with all values at zero. A mean of -1 is accepted, -2 is not.
  const std::vector<Case> cases = {
      {"levels tightest band", levels({band(0, 1, 2)}), ""},
      {"levels no band", levels({}), "Levels needs at least one band."},
      {"levels black 254", levels({band(254, 255, 255)}), kLevels},
      {"levels white black+1", levels({band(10, 10, 11)}), kLevels},
      {"levels gray at black", levels({band(10, 10, 100)}), kLevels},
      {"levels gray at white", levels({band(10, 100, 100)}), kLevels},
      {"levels low above high", levels({band(0, 128, 255, 200, 100)}), kLevels},
      {"levels gamma 9", levels({band(0, 128, 255, 0, 255, 9)}), kLevels},
      {"levels gamma 10000", levels({band(0, 128, 255, 0, 255, 10000)}), kLevels},
      {"levels second band bad", levels({band(0, 128, 255), band(0, 128, 256)}), kLevels},
      {"curves shared input counts once", curves({{{0, 0}, {0, 10}, {255, 255}}}), ""},
      {"curves one knot", curves({{{5, 5}}}), kKnots},
      {"curves sixteen", curves({distinct_inputs(16)}), ""},
      {"curves seventeen", curves({distinct_inputs(17)}), kKnots},
      {"curves none", curves({}), "Curves needs at least one channel."},
      {"hs colorize sat -1", check(hs(0, -1, 0, true)), kHS},
      {"hs hue -180", check(hs(-180, -100, 100, false)), ""},
      {"hs hue 181 wide range", check(hs(181, 0, 0, false, 500)), kHS},
      {"hs range 0", check(hs(0, 0, 0, false, 0)), kHS},
      {"hs lightness over range", check(hs(0, 0, 101, false)), kHS},
      {"bc mean -1", check(bc(-1, 100)), ""},
      {"bc mean -2", check(bc(-2, 100)), kBC},
      {"bc mean 256", check(bc(256, 100)), kBC},
      {"bc range 0", check(bc(0, 0)), kBC},
      {"bc contrast over range", check(bc(0, 50, 0, 51)), kBC},
      {"cb neutral", check(cb({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})), ""},
      {"cb bounds", check(cb({{-100, 100, 0}, {0, 0, 0}, {0, 0, 0}})), ""},
      {"cb over range", check(cb({{0, 0, 0}, {0, 101, 0}, {0, 0, 0}})), kCB},
      {"cb two rows", check(cb({{0, 0, 0}, {0, 0, 0}})), kCB},
      {"cb short row", check(cb({{0, 0, 0}, {0, 0}, {0, 0, 0}})), kCB},
      {"maps identity", check(WexoAdjArbitraryMaps::identity()), ""},
      {"maps short blue",
       check(WexoAdjArbitraryMaps{std::vector<std::uint8_t>(256), std::vector<std::uint8_t>(256),
                                  std::vector<std::uint8_t>(256), std::vector<std::uint8_t>(255)}),
       "Arbitrary Map data must contain 1, 3, or 4 historical 256-byte maps."},
  };
  for (const auto& c : cases) {
    // A marker text, so that a passing check is also shown to leave the caller's error string
    // alone.
    std::string err = "untouched";
    bool ok = c.check(&err);
    if (c.sentence.empty()) {
      EXPECT_TRUE(ok) << c.what << ": " << err;
      EXPECT_EQ(err, "untouched") << c.what;
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(err, c.sentence) << c.what;
    }
  }
}

TEST(AdjustmentChecks, threshold_and_posterize_check_the_typed_text) {
  WexoThresholdConfiguration with_histogram{std::vector<std::uint32_t>(256, 1), 128, "Threshold"};
  WexoThresholdConfiguration short_histogram{std::vector<std::uint32_t>(255, 1), 128, "Threshold"};
  std::int64_t level = 0;
  std::string err;
  EXPECT_TRUE(validateThresholdText(" 200 ", with_histogram, &level, &err));
  EXPECT_EQ(level, 200);
  // 0 and 256 are just outside the limits. The other two never become numbers at all: the whole
  // number parser takes neither a sign nor a decimal point. Both sorts of failure give the same
  // sentence.
  for (const char* text : {"0", "256", "-5", "1.5"}) {
    EXPECT_FALSE(validateThresholdText(text, with_histogram, &level, &err)) << text;
    EXPECT_EQ(err, "Threshold Level must be a whole number from 1 to 255.");
  }
  // The same 200 passed above, so what fails here is the histogram with 255 bins instead of 256.
  EXPECT_FALSE(validateThresholdText("200", short_histogram, &level, &err));
  std::int64_t levels = 0;
  EXPECT_TRUE(validatePosterizeText("2", &levels, &err));
  EXPECT_EQ(levels, 2);
  EXPECT_FALSE(validatePosterizeText("1", &levels, &err));
  EXPECT_EQ(err, "Levels must be a whole number from 2 to 255.");
  EXPECT_FALSE(validatePosterizeText("", &levels, &err));  // empty reads 0
}

TEST(WholeNumberText, reads_digits_between_spaces_below_32768) {
  // Only spaces at the ends are dropped; a tab or a space between digits makes the text invalid.
  // Length alone is no reason to refuse, as the ten digits of 0000000255 read as 255. The values
  // around 2147483647 and beyond must be refused as too large, not wrap into something small.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"  42 ", 42},          {"", 0},           {"   ", 0},          {"4 2", std::nullopt},
      {"+5", std::nullopt},   {"-5", std::nullopt}, {"5.0", std::nullopt}, {"\t5", std::nullopt},
      {"32767", 32767},       {"32768", std::nullopt}, {"2147483647", std::nullopt},
      {"2147483648", std::nullopt}, {"99999999999", std::nullopt}, {"0000000255", 255}, {"007", 7},
      {"\xEF\xBC\x95", std::nullopt},  // a full-width 5 is no ASCII digit
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseWholeNumberText(text), expected) << "'" << text << "'";
}

TEST(AdjustmentNormalisers, pad_cut_clamp_and_sort_into_fixed_shapes) {
  // One short row becomes nine flat numbers: 150 and -150 are clamped to 100 and -100, and the
  // missing seven are 0.
  auto cbl = normalizedColorBalanceLevels({{150, -150}});
  EXPECT_EQ(cbl, (std::array<std::int32_t, 9>{100, -100, 0, 0, 0, 0, 0, 0, 0}));
  // The point (300, -5) is clamped to (255, 0). Of the two points with input 10 the later one
  // wins, and the result is sorted by input, so (10, 30) comes first.
  EXPECT_EQ(normalizedCurveKnots({{300, -5}, {10, 20}, {10, 30}}),
            (std::vector<WexoCurvePoint>{{10, 30}, {255, 0}}));
  // Same clamping and sorting, but the points are written out as one flat row of input, output
  // pairs, the form in which curve layers store their bands.
  EXPECT_EQ(curveBandNumbers({{{300, -5}, {10, 20}}}), (std::vector<std::vector<std::int32_t>>{{10, 20, 255, 0}}));
  // No histogram at all still yields one band of 256 zeros, so callers can count on having a first
  // band.
  auto bins = normalizedHistogramBins({});
  ASSERT_EQ(bins.size(), 1u);
  EXPECT_EQ(bins[0], std::vector<std::uint32_t>(256, 0));
  std::vector<std::uint32_t> long_bins(300);
  // Each bin holds its own index, so a last value of 255 after the cut shows that the front 256
  // bins were kept and the tail of 44 dropped.
  for (std::uint32_t i = 0; i < 300; ++i) long_bins[i] = i;
  auto cut = normalizedHistogramBins({long_bins, {7}});
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].size(), 256u);
  EXPECT_EQ(cut[0][255], 255u);
  EXPECT_EQ(cut[1][0], 7u);
  EXPECT_EQ(cut[1][1], 0u);
  // The shape is fixed at six rows of three: the fourth number of the first row and the whole
  // seventh row are cut, and short rows are filled with 0. Values are not clamped, so 500 stays.
  auto ranges = normalizedHueSaturationRanges({{1, 2, 3, 4}, {500}, {}, {}, {}, {}, {9, 9, 9}});
  EXPECT_EQ(ranges, (std::vector<std::vector<std::int64_t>>{{1, 2, 3}, {500, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
  auto padded = paddedLevelsBands({band(1, 2, 3), band(4, 5, 6), band(7, 8, 9), band(10, 11, 12), band(13, 14, 15)});
  EXPECT_EQ(padded[3], band(10, 11, 12));
  EXPECT_EQ(paddedLevelsBands({band(1, 2, 3)})[1], WexoAdjLevelsBandValue{});
  // No levels at all count as neutral, the same as all zeros.
  EXPECT_TRUE(isIdentityColorBalance({}));
  EXPECT_FALSE(isIdentityColorBalance({{0, 0, 0}, {0, 1, 0}}));
  WexoHueSaturationValues neutral{0, 0, 0, false, {{0, 0, 0}}};
  EXPECT_TRUE(neutral.isIdentity());
  // One value in one range is enough to end the identity, even with the three main values at 0.
  // Below, Colorize alone does so too, with every number at 0.
  neutral.rangeValues[0][2] = 1;
  EXPECT_FALSE(neutral.isIdentity());
  EXPECT_FALSE((WexoHueSaturationValues{0, 0, 0, true, {}}.isIdentity()));
}

TEST(AdjustmentRecords, levels_configurations_follow_the_document_mode) {
  // A count of 0 gives the same configuration as 1, so there is one band to select in either case.
  for (std::int64_t count : {0, 1}) {
    auto c = channelBandsMultichannel(count);
    EXPECT_EQ(c.channelTitles, std::vector<std::string>{"Channel 1"});
    EXPECT_EQ(c.bands.size(), 1u);
    EXPECT_EQ(c.selectedBand, 0);
    EXPECT_FALSE(c.showsColorBands);
  }
  auto four = channelBandsMultichannel(4);
  EXPECT_EQ(four.channelTitles.back(), "Channel 4");
  EXPECT_EQ(four.bands, std::vector<WexoAdjLevelsBandValue>(4));
  EXPECT_FALSE(channelBandsGray().showsColorBands);
  auto cmyk = channelBandsCMYK();
  // Five bands are the composite and the four inks, the count that the CMYK layer parameters use
  // as well.
  EXPECT_EQ(cmyk.channelTitles.size(), 5u);
  EXPECT_EQ(cmyk.bands.size(), 5u);
  EXPECT_TRUE(cmyk.showsColorBands);
  EXPECT_EQ(cmyk.title, "Levels");
  EXPECT_EQ(channelBandsRGB().channelTitles, channelTitlesRGB());
  EXPECT_EQ(histogramChannelTitlesRGB().front(), "Gray");
  EXPECT_EQ(channelBandsLab().channelTitles, (std::vector<std::string>{"Lightness", "a", "b"}));
  // Each title is paired with its position, so the third Lab channel is band 2.
  auto picker = levelsBands(channelTitlesLab());
  EXPECT_EQ(picker[2], (WexoLevelsBand{2, "b"}));
  EXPECT_NE((WexoLevelsBand{1, "a"}), (WexoLevelsBand{1, "b"}));
  // Equal points must have equal hashes for the set to see the second one as a duplicate, so a
  // change to the point's equality has to be matched in its hash.
  std::unordered_set<WexoCurvePoint> knots{{3, 4}, {3, 4}};
  EXPECT_EQ(knots.size(), 1u);
  EXPECT_EQ(WexoLevelsConfiguration::identifier, "levels");
  EXPECT_EQ(WexoArbitraryMapConfiguration::identifier, "arbitrary-map");
  EXPECT_EQ(WexoAdjArbitraryMaps::identity().green[200], 200);
}

}  // namespace

}  // namespace brenlow
