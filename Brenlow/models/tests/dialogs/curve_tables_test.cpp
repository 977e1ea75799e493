// Tone curves: the tables of the knots, the editing rules, smoothing, the
// automatic curve and the histogram behind a band.
#include "Brenlow/models/adjustments/curve_tables.h"

#include "Brenlow/models/adjustments/adjustment_validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace brenlow {
namespace {

TEST(CurveTables, tables_of_the_worked_curves) {
  const WexoToneTable identity(identityToneMap().begin(), identityToneMap().end());
  EXPECT_EQ(curveTable({{0, 0}, {255, 255}}), identity);
  // A curve needs at least two knots. A lone knot gives the identity table, not a flat table at
  // its output of 40.
  EXPECT_EQ(curveTable({{128, 40}}), identity) << "one knot is no curve";
  const WexoToneTable inverted = curveTable({{0, 255}, {255, 0}});
  for (int v = 0; v < 256; ++v) EXPECT_EQ(inverted[v], 255 - v) << v;
  // Outside the outer knots the table holds the output of the nearest one: 0 up to level 64 and
  // 255 from level 192.
  const WexoToneTable clipped = curveTable({{64, 0}, {192, 255}});
  for (int v = 0; v <= 64; ++v) EXPECT_EQ(clipped[v], 0) << v;
  for (int v = 192; v < 256; ++v) EXPECT_EQ(clipped[v], 255) << v;
  // The middle segment climbs 127 levels in a single step between two gentle ones. A curve that
  // overshoots at such a corner would dip beside it, which the loop would catch.
  const WexoToneTable steep = curveTable({{0, 0}, {128, 128}, {129, 255}, {255, 255}});
  for (int v = 1; v < 256; ++v) EXPECT_GE(steep[v], steep[v - 1]) << v;
  EXPECT_TRUE(isIdentityCurves({}));
  // A middle knot on the diagonal changes nothing, so a band with extra knots can still count as
  // identity.
  EXPECT_TRUE(isIdentityCurves({identityCurve(), {{0, 0}, {128, 128}, {255, 255}}}));
  EXPECT_FALSE(isIdentityCurves({identityCurve(), {{0, 10}, {255, 255}}}));
}

TEST(CurveTables, rising_knots_give_tables_that_never_fall) {
  // The fixed seed makes each run draw the same engine sequence, so a failing round can be
  // repeated.
  std::mt19937 random(74);
  for (int round = 0; round < 200; ++round) {
    std::uniform_int_distribution<int> count(2, 16), level(0, 255);
    WexoCurve knots;
    for (int i = count(random); i > 0; --i) knots.push_back({level(random), level(random)});
    // The drawn inputs are unordered and may repeat. Normalizing has to leave rising, distinct
    // inputs, or the last loop could ask one level for two outputs.
    knots = normalizedCurveKnots(knots);
    // Outputs sorted with the inputs: a rising curve.
    std::vector<std::int64_t> outputs;
    for (const auto& k : knots) outputs.push_back(k.output);
    std::sort(outputs.begin(), outputs.end());
    // Pairs the lowest output with the lowest input: (10, 200) and (90, 50) become (10, 50) and
    // (90, 200).
    for (std::size_t i = 0; i < knots.size(); ++i) knots[i].output = outputs[i];
    const WexoToneTable table = curveTable(knots);
    ASSERT_EQ(table.size(), 256u);
    for (int v = 1; v < 256; ++v) ASSERT_GE(table[v], table[v - 1]) << "round " << round << " level " << v;
    for (const auto& k : knots) EXPECT_EQ(table[static_cast<std::size_t>(k.input)], k.output);
  }
}

TEST(CurveTables, editing_keeps_knots_apart_and_the_curve_short) {
  // The knots at 99 and 101 lie one level from the new input 100, so the new knot replaces both.
  EXPECT_EQ(addingCurveKnot(100, 30, {{0, 0}, {99, 99}, {101, 101}, {255, 255}}),
            (WexoCurve{{0, 0}, {100, 30}, {255, 255}}));
  // Sixteen knots fill a curve. Input 250 is far from the last knot at 150, yet the curve comes
  // back unchanged.
  WexoCurve full;
  for (int i = 0; i < 16; ++i) full.push_back({i * 10, i * 10});
  EXPECT_EQ(addingCurveKnot(250, 3, full), full);
  // A moved knot stops two levels short of its neighbour: 150 is asked for, 102 - 2 = 100 is
  // given, while the output still becomes 70.
  EXPECT_EQ(movingCurveKnot(1, 150, 70, {{0, 0}, {100, 50}, {102, 60}, {255, 255}}),
            (WexoCurve{{0, 0}, {100, 70}, {102, 60}, {255, 255}}));
  EXPECT_EQ(movingCurveKnot(0, -40, 300, {{10, 0}, {255, 255}}), (WexoCurve{{0, 255}, {255, 255}}));
  // The identity curve has no knot 5, so the move is ignored.
  EXPECT_EQ(movingCurveKnot(5, 1, 1, identityCurve()), identityCurve());
  // Smoothing resamples the curve at six even inputs, 255 / 5 = 51 apart, so the knot at 60 does
  // not survive.
  const WexoCurve smooth = smoothedCurveKnots({{0, 0}, {60, 200}, {255, 255}});
  ASSERT_EQ(smooth.size(), 6u);
  const std::int64_t inputs[] = {0, 51, 102, 153, 204, 255};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(smooth[i].input, inputs[i]);
}

TEST(CurveTables, auto_curve_and_band_histograms) {
  std::vector<std::uint32_t> counts(256, 0);
  counts[20] = 500;
  counts[200] = 500;
  EXPECT_EQ(curvesAutoKnots(counts, 1), (WexoCurve{{20, 0}, {200, 255}}));
  EXPECT_EQ(curvesAutoKnots(std::vector<std::uint32_t>(256, 0), 1), identityCurve());
  counts.assign(256, 0);
  // With one filled level both ends would fall on 254, so the upper knot moves to 255 and the
  // inputs stay distinct.
  counts[254] = 10;
  EXPECT_EQ(curvesAutoKnots(counts, 0), (WexoCurve{{254, 0}, {255, 255}}));

  const std::vector<std::vector<std::uint32_t>> set = {std::vector<std::uint32_t>(256, 1),
                                                        std::vector<std::uint32_t>(256, 2),
                                                        std::vector<std::uint32_t>(256, 3)};
  EXPECT_EQ(curvesBandHistogram(2, set, {identityCurve()}), set[2]);
  // A band outside the set still gives 256 zero counts, not an empty vector.
  EXPECT_EQ(curvesBandHistogram(7, set, {}), std::vector<std::uint32_t>(256, 0));
  // The single curve given is curve 0, and band 2 is still counted through it. It sends every
  // level to 0, so all 3 * 256 = 768 counts land there.
  const std::vector<std::uint32_t> black = curvesBandHistogram(2, set, {{{0, 0}, {255, 0}}});
  EXPECT_EQ(black[0], 3u * 256u);
  EXPECT_EQ(std::accumulate(black.begin() + 1, black.end(), 0u), 0u);
}

}  // namespace
}  // namespace brenlow
